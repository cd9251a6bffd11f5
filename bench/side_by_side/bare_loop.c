/* The yardstick for the gauge's CPU cost: the least a program that shows free
 * memory 100 times a second has to do. Every 10 ms it reads /proc/meminfo
 * twice, as the gauge's tick does (once for the percentage, once for the
 * amount), each time opening, reading and closing the file and parsing
 * MemAvailable. It runs until it is killed. */

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long ReadMemAvailable(void) {
    char buffer[8192];
    int descriptor = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    ssize_t length = read(descriptor, buffer, sizeof buffer - 1);
    close(descriptor);
    if (length <= 0) return -1;
    buffer[length] = '\0';
    const char* field = strstr(buffer, "MemAvailable:");
    if (field == NULL) return -1;
    return strtoll(field + strlen("MemAvailable:"), NULL, 10);
}

int main(void) {
    /* The sum keeps the compiler from dropping the reads. */
    volatile long long sink = 0;
    const struct timespec tick = {0, 10 * 1000 * 1000};
    for (;;) {
        sink += ReadMemAvailable();
        sink += ReadMemAvailable();
        nanosleep(&tick, NULL);
    }
}
