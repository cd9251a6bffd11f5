/* The second yardstick: what the gauge's tick asks of the system, in plain C,
 * with nothing drawn. Every 10 ms (an absolute clock, as the gauge's clock
 * thread sleeps) it reads /proc/meminfo twice, /proc/loadavg and
 * /proc/sys/kernel/threads-max twice each (the USER and System figures'
 * reading where no pids cgroup limits the session), and asks the X server
 * for its client list twice and for the pointer once, each answer taken one
 * tick later, the next questions sent in one write: the gauge's system calls
 * without the gauge. The gauge's cost over this loop's is what its own code
 * adds. It runs until it is killed.
 *
 *   tick_calls              (on the X server in DISPLAY)
 *   tick_calls --without-x  the same files read, no X server asked; its
 *                           cost beside the first's shows what the X
 *                           questions cost */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

static long long ReadNumberAfter(int descriptor, const char* key) {
    char buffer[8192];
    ssize_t length = pread(descriptor, buffer, sizeof buffer - 1, 0);
    if (length <= 0) return -1;
    buffer[length] = '\0';
    const char* field = key ? strstr(buffer, key) : buffer;
    if (field == NULL) return -1;
    return strtoll(field + (key ? strlen(key) : 0), NULL, 10);
}

int main(int argc, char** argv) {
    const int askX = !(argc > 1 && strcmp(argv[1], "--without-x") == 0);
    int meminfo = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    int loadavg = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    int threadsMax = open("/proc/sys/kernel/threads-max", O_RDONLY | O_CLOEXEC);
    if (meminfo < 0 || loadavg < 0 || threadsMax < 0) {
        fprintf(stderr, "tick_calls: cannot open /proc\n");
        return 1;
    }
    xcb_connection_t* connection = askX ? xcb_connect(NULL, NULL) : NULL;
    if (askX && xcb_connection_has_error(connection)) {
        fprintf(stderr, "tick_calls: cannot open the display\n");
        return 1;
    }
    xcb_window_t root = 0;
    unsigned system = 0, gdi = 0, pointer = 0;
    if (askX) {
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        free(xcb_res_query_version_reply(connection, xcb_res_query_version(connection, 1, 2), NULL));
        system = xcb_res_query_clients(connection).sequence;
        gdi = xcb_res_query_clients(connection).sequence;
        pointer = xcb_query_pointer(connection, root).sequence;
        xcb_flush(connection);
    }

    /* The sum keeps the compiler from dropping the reads. */
    volatile long long sink = 0;
    struct timespec due;
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (;;) {
        due.tv_nsec += 10 * 1000 * 1000;
        if (due.tv_nsec >= 1000 * 1000 * 1000) {
            due.tv_nsec -= 1000 * 1000 * 1000;
            ++due.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, NULL);
        sink += ReadNumberAfter(meminfo, "MemAvailable:");
        sink += ReadNumberAfter(meminfo, "MemAvailable:");
        for (int figure = 0; figure < 2; ++figure) {
            sink += ReadNumberAfter(threadsMax, NULL);
            sink += ReadNumberAfter(loadavg, "/");
        }
        if (!askX) continue;
        free(xcb_wait_for_reply(connection, system, NULL));
        system = xcb_res_query_clients(connection).sequence;
        free(xcb_wait_for_reply(connection, gdi, NULL));
        gdi = xcb_res_query_clients(connection).sequence;
        free(xcb_wait_for_reply(connection, pointer, NULL));
        pointer = xcb_query_pointer(connection, root).sequence;
        if (xcb_flush(connection) <= 0) return 1;
    }
}
