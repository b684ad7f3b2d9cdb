/* A plugin of someone else's program, a shared object that carries nds
   inside: linked with the static archive, it exports its own function and
   none of the library's names, so that it neither lends them to nor takes
   them from another nds in the same process. */
#include <nds/c.h>

#include <string.h>

/* Writes the VAT of an amount with VAT at 18 % into vat ("180,00"); returns
   what nds_calculate returned. */
int plugin_vat(const char* text, char* vat, size_t size);

int plugin_vat(const char* text, char* vat, size_t size) {
    nds_options options;
    nds_result result;
    int error;
    nds_options_default(&options);
    options.decimal_separator = ',';
    error = nds_calculate(text, strlen(text), &options, &result);
    if (size > 0) {
        vat[0] = '\0';
        if (error == NDS_OK) {
            strncat(vat, result.vat.number, size - 1);
        }
    }
    return error;
}
