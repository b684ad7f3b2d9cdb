/* A C program that calculates where a program's last work runs: in a
   thread-specific data destructor, as a logger's last flush does, after the
   thread's own objects are gone; and in an atexit handler registered before
   anything else, which runs after every destructor of the process's static
   objects. Between the two it calculates one long text and checks that the
   library gives back the memory that it took for it. Prints "at exit OK"
   from the handler as its last line; dies or prints FAIL otherwise.
   Usage: at_exit */
#define _POSIX_C_SOURCE 200809L

#include <nds/c.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failures = 0;

/* Calculates 1180 and spells two amounts, and counts what is not as the
   calculator writes it. */
static void calculate_and_spell(const char* where) {
    nds_result result;
    char line[NDS_TEXT_SIZE];
    int error = nds_calculate("1180", 4, NULL, &result);
    if (error != NDS_OK || strcmp(result.vat.number, "180.00") != 0 ||
        strcmp(result.net.words, "одна тысяча рублей 00 копеек") != 0) {
        fprintf(stderr, "FAIL: %s: 1180 gives error %d, VAT \"%s\"\n", where, error,
                error == NDS_OK ? result.vat.number : "");
        ++failures;
    }
    nds_amount_in_words(21, 1, NDS_STYLE_CAPITAL, ',', line, sizeof line);
    if (strcmp(line, "Двадцать один рубль 01 копейка") != 0) {
        fprintf(stderr, "FAIL: %s: 21,01 in words is \"%s\"\n", where, line);
        ++failures;
    }
    nds_number_in_words(-2001001, line, sizeof line);
    if (strcmp(line, "минус два миллиона одна тысяча один") != 0) {
        fprintf(stderr, "FAIL: %s: -2001001 in words is \"%s\"\n", where, line);
        ++failures;
    }
}

static void last_flush(void* value) {
    (void)value;
    calculate_and_spell("a thread-specific data destructor");
}

static void* thread_main(void* key) {
    /* The thread calculates before its end, so that whatever the library
       keeps per thread exists when the destructor runs. */
    calculate_and_spell("a thread");
    pthread_setspecific(*(pthread_key_t*)key, key);
    return NULL;
}

static void at_exit(void) {
    calculate_and_spell("an atexit handler");
    if (failures != 0) {
        _exit(1);
    }
    printf("at exit OK\n");
    fflush(stdout);
}

/* Resident memory in bytes, or 0 when /proc cannot tell. */
static long resident_bytes(void) {
    long pages = 0, resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == NULL) {
        return 0;
    }
    if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
        resident = 0;
    }
    fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

/* One text of 64 MiB, "1180" and spaces, then "1180": what the first took
   must not stay with the library. */
static void check_memory(void) {
    enum { LONG_TEXT = 64 << 20, KEPT_AT_MOST = 16 << 20 };
    nds_result result;
    long before, after;
    char* text = malloc(LONG_TEXT);
    if (text == NULL) {
        fprintf(stderr, "FAIL: no memory for the long text\n");
        ++failures;
        return;
    }
    memset(text, ' ', LONG_TEXT);
    memcpy(text, "1180", 4);
    nds_calculate("1180", 4, NULL, &result);
    before = resident_bytes();
    if (nds_calculate(text, LONG_TEXT, NULL, &result) != NDS_OK ||
        strcmp(result.vat.number, "180.00") != 0) {
        fprintf(stderr, "FAIL: the long text does not calculate\n");
        ++failures;
    }
    nds_calculate("1180", 4, NULL, &result);
    after = resident_bytes();
    free(text);
    if (before > 0 && after - before > KEPT_AT_MOST) {
        fprintf(stderr, "FAIL: a 64 MiB text leaves the library %ld KiB more resident\n",
                (after - before) >> 10);
        ++failures;
    }
}

int main(void) {
    pthread_key_t key;
    pthread_t thread;
    /* First, before the library has made anything that is destroyed at
       exit: the handler then runs after all of it. */
    if (atexit(at_exit) != 0 || pthread_key_create(&key, last_flush) != 0) {
        fprintf(stderr, "FAIL: cannot register the handlers\n");
        return 1;
    }
    calculate_and_spell("main");
    if (pthread_create(&thread, NULL, thread_main, &key) != 0 || pthread_join(thread, NULL) != 0) {
        fprintf(stderr, "FAIL: the thread did not run\n");
        return 1;
    }
    check_memory();
    return failures == 0 ? 0 : 1;
}
