/* The busy desktop without a real load: rewrites a copy of /proc/meminfo
 * every 2 ms with a MemAvailable that moves by a few kilobytes each time, so
 * that the gauge's memory text changes at every tick while its percentages
 * stay put. The benchmark bind-mounts the copy over /proc/meminfo in a
 * private mount namespace.
 *
 *   meminfo_writer <copy>
 *
 * The copy is written in place at the same length every time (the number
 * keeps its width), so a reader never sees a short file. It runs until it
 * is killed. */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <copy of /proc/meminfo>\n", argv[0]);
        return 2;
    }
    static char text[16384];
    int source = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (source < 0) return 1;
    ssize_t length = read(source, text, sizeof text - 1);
    close(source);
    if (length <= 0) return 1;
    text[length] = '\0';

    char* field = strstr(text, "MemAvailable:");
    if (field == NULL) return 1;
    char* digits = field + strlen("MemAvailable:");
    while (*digits == ' ') ++digits;
    char* end = digits;
    while (*end >= '0' && *end <= '9') ++end;
    int width = (int)(end - digits);
    long long base = strtoll(digits, NULL, 10);
    if (width < 5 || width > 20 || base < 100000) return 1;

    int copy = open(argv[1], O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (copy < 0) return 1;
    const struct timespec pause = {0, 2 * 1000 * 1000};
    for (long long step = 0;; ++step) {
        /* Up to 8 MiB below the real figure, in 4 kB steps: the percentage
         * barely moves, the kilobyte text changes every time. */
        long long available = base - 4 * (step % 2048) - 1;
        char number[32];
        snprintf(number, sizeof number, "%20lld", available);
        memcpy(digits, number + strlen(number) - width, (size_t)width);
        if (pwrite(copy, text, (size_t)length, 0) != length) return 1;
        nanosleep(&pause, NULL);
    }
}
