/* The yardstick of the desktop's cost: a plain X window of the gauge's size
 * (111 x 55, white, undecorated) whose pixels change as the gauge's do when its memory
 * text changes at every tick: every 10 ms (an absolute clock, as the gauge's
 * ticks), no more often than the display's 60 frames a second, a box of
 * about two digits' size is written anew with other pixels, in one PutImage,
 * and the connection flushed. It runs until it is killed.
 *
 *   changing_window [width height box-width box-height]   (on the X server in DISPLAY) */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

int main(int argc, char** argv) {
    const int width = argc > 2 ? atoi(argv[1]) : 111;
    const int height = argc > 2 ? atoi(argv[2]) : 55;
    const int boxWidth = argc > 4 ? atoi(argv[3]) : 12;
    const int boxHeight = argc > 4 ? atoi(argv[4]) : 10;
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "changing_window: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, (uint16_t)width,
                      (uint16_t)height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    const char name[] = "changing_window";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof name - 1, name);
    const char class[] = "changing_window\0changing_window";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof class, class);
    /* No decorations, as the gauge has none (a frame drawn by the window
     * manager around it would be drawn again with it). */
    const char motifName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* motif =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof motifName - 1, motifName), NULL);
    if (motif) {
        const uint32_t hints[5] = {2, 0, 0, 0, 0}; /* decorations given: none */
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, motif->atom, motif->atom, 32, 5, hints);
        free(motif);
    }
    xcb_map_window(connection, window);
    xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, NULL);
    xcb_flush(connection);

    uint32_t* pixels = malloc((size_t)boxWidth * (size_t)boxHeight * 4);
    const int64_t tick = 10 * 1000 * 1000;
    const int64_t frame = 1000 * 1000 * 1000 / 60;
    struct timespec due;
    clock_gettime(CLOCK_MONOTONIC, &due);
    int64_t now = (int64_t)due.tv_sec * 1000000000 + due.tv_nsec;
    int64_t next = now;
    for (uint32_t step = 0;; ++step) {
        now += tick;
        due.tv_sec = (time_t)(now / 1000000000);
        due.tv_nsec = (long)(now % 1000000000);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, NULL);
        if (now < next) continue;
        next = next + frame > now ? next + frame : now;
        for (int i = 0; i < boxWidth * boxHeight; ++i) pixels[i] = (step * 2654435761u + (uint32_t)i * 40503u) | 0xFF000000u;
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, (uint16_t)boxWidth, (uint16_t)boxHeight,
                      (int16_t)(width - boxWidth - 4), (int16_t)(height - boxHeight - 4), 0, 24,
                      (uint32_t)(boxWidth * boxHeight * 4), (const uint8_t*)pixels);
        if (xcb_flush(connection) <= 0) return 1;
    }
}
