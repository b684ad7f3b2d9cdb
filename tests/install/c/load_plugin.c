/* Loads a plugin built by plugin.c as a program loads its plugins, twice:
   dlopen, its VAT of 1180, dlclose. The plugin must bring everything it
   needs (the C++ run-time libraries of the archive inside it), give no name
   of the library to the process, and be gone after dlclose, with the
   library it brought (LIBRARY, a shared object's name such as libnds.so.2):
   a program that unloads a plugin to load a newer one gets the newer one.
   Usage: load_plugin PLUGIN.so [LIBRARY] */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef int (*plugin_vat_function)(const char* text, char* vat, size_t size);

int main(int argc, char** argv) {
    int round;
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: load_plugin PLUGIN.so [LIBRARY]\n");
        return 2;
    }
    for (round = 1; round <= 2; ++round) {
        plugin_vat_function plugin_vat;
        void* symbol;
        char vat[32];
        int error;
        /* RTLD_NOW: a name left unresolved fails here, not at the first call. */
        void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (plugin == NULL) {
            fprintf(stderr, "FAIL: dlopen: %s\n", dlerror());
            return 1;
        }
        symbol = dlsym(plugin, "plugin_vat");
        if (symbol == NULL || sizeof symbol != sizeof plugin_vat) {
            fprintf(stderr, "FAIL: the plugin has no plugin_vat\n");
            return 1;
        }
        /* ISO C has no cast from an object pointer to a function pointer. */
        memcpy(&plugin_vat, &symbol, sizeof plugin_vat);
        /* A plugin that carries the archive has no name of it; one on the
           shared library reaches the library's names through it. */
        if (argc == 2 && dlsym(plugin, "nds_calculate") != NULL) {
            fprintf(stderr, "FAIL: the plugin gives the process nds_calculate\n");
            return 1;
        }
        error = plugin_vat("1180", vat, sizeof vat);
        if (error != 0 || strcmp(vat, "180,00") != 0) {
            fprintf(stderr, "FAIL: round %d: the plugin's VAT of 1180 is \"%s\" (error %d)\n",
                    round, vat, error);
            return 1;
        }
        if (dlclose(plugin) != 0) {
            fprintf(stderr, "FAIL: dlclose: %s\n", dlerror());
            return 1;
        }
        /* RTLD_NOLOAD finds an object only while it is loaded. */
        if (dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) != NULL) {
            fprintf(stderr, "FAIL: round %d: the plugin stays loaded after dlclose\n", round);
            return 1;
        }
        if (argc == 3 && dlopen(argv[2], RTLD_NOW | RTLD_NOLOAD) != NULL) {
            fprintf(stderr, "FAIL: round %d: %s stays loaded after dlclose\n", round, argv[2]);
            return 1;
        }
    }
    printf("loaded, calculated and closed twice\n");
    return 0;
}
