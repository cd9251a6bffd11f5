/* Reads a valgrind lackey trace (--trace-mem=yes) on standard input and
 * prints, per tick, how many distinct 64-byte lines and 4 KiB pages of code
 * and of data a tick touched, and how many instructions it ran: the medians
 * and the 10th and 90th percentiles over the ticks. A tick runs from one
 * execution of the marker instruction (the first after the clock's sleep
 * returns) to the next; the program's own code, from low to high, is also
 * counted apart. The kernel's work is not in the trace.
 *
 *   lines_touched <marker> <program code from> <program code to>   (hexadecimal addresses) */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kCodeLines, kCodePages, kDataLines, kDataPages, kOwnLines, kOwnPages, kInstructions, kFigures };
enum { kSlots = 1 << 20, kMostTicks = 100000 };

/* A set of line or page numbers, emptied for each tick by moving to a new generation. */
typedef struct {
    unsigned long keys[kSlots];
    int generation[kSlots];
} Set;

static Set sets[kOwnPages + 1];
static int generation = 1;
static int figures[kFigures][kMostTicks];

static int Add(Set* set, unsigned long key) {
    unsigned long slot = (key * 0x9E3779B97F4A7C15ul) >> 44;
    for (;;) {
        if (set->generation[slot] != generation) {
            set->generation[slot] = generation;
            set->keys[slot] = key;
            return 1;
        }
        if (set->keys[slot] == key) return 0;
        slot = (slot + 1) & (kSlots - 1);
    }
}

static int Compare(const void* a, const void* b) { return *(const int*)a - *(const int*)b; }

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s <marker> <program code from> <program code to>\n", argv[0]);
        return 2;
    }
    const unsigned long marker = strtoul(argv[1], NULL, 16);
    const unsigned long from = strtoul(argv[2], NULL, 16), to = strtoul(argv[3], NULL, 16);
    int ticks = 0, started = 0;
    int counts[kFigures] = {0};
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        unsigned long address;
        int size;
        int code;
        if (line[0] == 'I' && sscanf(line + 1, " %lx,%d", &address, &size) == 2) {
            code = 1;
        } else if (line[0] == ' ' && strchr("LSM", line[1]) && sscanf(line + 2, " %lx,%d", &address, &size) == 2) {
            code = 0;
        } else {
            continue;
        }
        if (code && address == marker) {
            if (started && ticks < kMostTicks) {
                for (int i = 0; i < kFigures; ++i) figures[i][ticks] = counts[i];
                ++ticks;
            }
            started = 1;
            memset(counts, 0, sizeof counts);
            ++generation;
            continue;
        }
        if (!started) continue;
        if (code) {
            ++counts[kInstructions];
            counts[kCodeLines] += Add(&sets[kCodeLines], address >> 6);
            counts[kCodePages] += Add(&sets[kCodePages], address >> 12);
            if (address >= from && address < to) {
                counts[kOwnLines] += Add(&sets[kOwnLines], address >> 6);
                counts[kOwnPages] += Add(&sets[kOwnPages], address >> 12);
            }
        } else {
            counts[kDataLines] += Add(&sets[kDataLines], address >> 6);
            counts[kDataPages] += Add(&sets[kDataPages], address >> 12);
        }
    }
    if (ticks == 0) {
        fprintf(stderr, "lines_touched: the marker %lx never ran\n", marker);
        return 1;
    }
    static const char* const names[kFigures] = {"code lines", "code pages", "data lines", "data pages",
                                                "own code lines", "own code pages", "instructions"};
    printf("ticks %d\n", ticks);
    for (int i = 0; i < kFigures; ++i) {
        qsort(figures[i], (size_t)ticks, sizeof(int), Compare);
        printf("%s %d %d %d\n", names[i], figures[i][ticks / 2], figures[i][ticks / 10], figures[i][ticks * 9 / 10]);
    }
    return 0;
}
