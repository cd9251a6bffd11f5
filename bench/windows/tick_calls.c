/* The Windows build's yardstick: what kalupa.exe's tick asks of the system,
 * in plain C, with nothing drawn. Every 10 ms (a periodic high-resolution
 * waitable timer, as the gauge's tick waits) it calls GlobalMemoryStatusEx
 * twice (the memory percentage and the amount), GetGuiResources four times
 * (the System figure asks for both tables, then GDI and USER one each) and
 * GetCursorPos once (the edge check). It runs until it is ended.
 *
 *   tick_calls.exe    (on Windows, or under Wine) */

#include <windows.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
/* The whole session's handle tables, as the gauge counts them. */
#ifndef GR_GLOBAL
#define GR_GLOBAL ((HANDLE)-2)
#endif

int main(void) {
    HANDLE timer =
        CreateWaitableTimerExW(NULL, NULL, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer == NULL) {
        /* Before Windows 10 1803: the system clock made to tick every millisecond. */
        timer = CreateWaitableTimerW(NULL, FALSE, NULL);
        timeBeginPeriod(1);
    }
    if (timer == NULL) return 1;
    LARGE_INTEGER due;
    due.QuadPart = -10 * 10000;
    if (!SetWaitableTimer(timer, &due, 10, NULL, NULL, FALSE)) return 1;
    /* The sum keeps the compiler from dropping the calls. */
    volatile DWORDLONG sink = 0;
    for (;;) {
        if (WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0) return 1;
        for (int reading = 0; reading < 2; ++reading) {
            MEMORYSTATUSEX memory;
            memory.dwLength = sizeof memory;
            if (GlobalMemoryStatusEx(&memory)) sink += memory.ullAvailPhys + memory.dwMemoryLoad;
        }
        sink += GetGuiResources(GR_GLOBAL, GR_GDIOBJECTS) + GetGuiResources(GR_GLOBAL, GR_USEROBJECTS);
        sink += GetGuiResources(GR_GLOBAL, GR_GDIOBJECTS);
        sink += GetGuiResources(GR_GLOBAL, GR_USEROBJECTS);
        POINT pointer;
        if (GetCursorPos(&pointer)) sink += (DWORDLONG)(pointer.x + pointer.y);
    }
}
