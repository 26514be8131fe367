/* A ring buffer in C: exercises the corners of the C lexer. */
#include <stdio.h>
#include <stdlib.h>
#include "ring.h"

#define RING_MAGIC 0xC0FFEEu
#define MIN(a, b) ((a) < (b) ? (a) : (b))
#define DEBUG_PRINT(fmt, ...) \
    fprintf(stderr, "debug: " fmt "\n", __VA_ARGS__)

#if defined(__GNUC__) && __GNUC__ >= 4
#  define UNUSED __attribute__((unused))
#else
#  define UNUSED
#endif

#pragma region Types
typedef struct ring {
    unsigned char *data;
    size_t head, tail;   // positions
    size_t capacity;
    _Bool full;
} ring_t;

enum ring_error { RING_OK = 0, RING_FULL = -1, RING_EMPTY = -2 };

union word {
    uint32_t value;
    uint8_t bytes[4];
};
#pragma endregion

/*
 * Creates a ring of the given capacity.
 * Returns NULL when memory runs out.
 */
ring_t *ring_new(size_t capacity)
{
    ring_t *r = malloc(sizeof *r);
    if (r == NULL) {
        return NULL;
    }
    r->data = calloc(capacity, 1);
    r->head = r->tail = 0;
    r->capacity = capacity;
    r->full = 0;
    return r;
}

int ring_put(ring_t *r, unsigned char c)
{
    if (r->full)
        return RING_FULL;
    r->data[r->head] = c;
    r->head = (r->head + 1) % r->capacity;
    r->full = r->head == r->tail;
    return RING_OK;
}

static int numbers(void)
{
    int decimal = 42;
    unsigned long big = 4294967295UL;
    long long huge = -9223372036854775807LL;
    int octal = 0644;
    int hex = 0x7fFF;
    int binary = 0b1011;
    double pi = 3.14159;
    double avogadro = 6.022e23;
    double tiny = 1e-9;
    float f = 1.5f;
    double half = .5;
    double hexfloat = 0x1p-3;
    long double ld = 2.0L;
    return decimal + octal + hex + binary;
}

static const char *strings(void)
{
    const char *plain = "hello, world";
    const char *escapes = "tab\tnewline\nquote\"backslash\\bell\a octal\033 hex\x1b";
    const char *joined = "first " "second";
    const wchar_t *wide = L"wide";
    const char *utf8 = u8"caf\u00e9";
    const char *continued = "line one \
line two";
    char c = 'x';
    char quote = '\'';
    char newline = '\n';
    int multichar = 'ab';
    return plain;
}

static void broken(void)
{
    const char *oops = "never closed
    ;
}

int main(int argc, char *argv[])
{
    ring_t *r = ring_new(16);
    for (int i = 0; i < argc; i++) {
        const char *arg = argv[i];
        while (*arg != '\0') {
            ring_put(r, (unsigned char)*arg++);
        }
    }
    switch (argc) {
    case 0:
        break;
    default:
        DEBUG_PRINT("%d args", argc);
        break;
    }
    do {
        argc--;
    } while (argc > 0);
    goto done;
done:
    free(r->data);
    free(r);
    return argc ? EXIT_FAILURE : EXIT_SUCCESS; // exit code
}
