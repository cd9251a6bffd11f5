/* A native Wayland window that asks to cover the whole screen and says on
 * standard output what it gets: "ready WIDTH HEIGHT" once it shows, and
 * "click BUTTON X Y" for every button press it receives (surface
 * coordinates), so a test can tell that a click went to it and not to
 * whatever watches the pointer, and "at X Y" where the pointer comes to on
 * it. Ends when its standard input closes. */
#define _GNU_SOURCE
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

/* One instance lives in main and is the data pointer of every listener. It starts zeroed, so a
   null member means that the object has not been bound or created yet. */
struct window {
    struct wl_compositor *compositor;
    struct wl_shm *shm;
    struct xdg_wm_base *shell;
    struct wl_seat *seat;
    struct wl_pointer *pointer;
    struct wl_surface *surface;
    struct wl_buffer *buffer;
    /* The last size the compositor named, 0 until it names one. */
    int width, height;
    /* Set once by the first frame callback and not cleared again; main waits for it before
       printing "ready". */
    int shown;
    /* Button events carry no position, so the last one from an enter or motion event is kept for
       them. */
    double pointer_x, pointer_y;
};

/* The reply must carry the serial of the ping; a compositor may treat a client that does not
   answer as hung. */
static void on_ping(void *data, struct xdg_wm_base *shell, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(shell, serial);
}
static const struct xdg_wm_base_listener shell_listener = {on_ping};

/* Makes a buffer of one colour in memory shared with the compositor. Any failure on the way ends
   the program, so the caller gets no null for it. */
static struct wl_buffer *grey_buffer(struct window *window, int width, int height) {
    /* XRGB8888 takes four bytes a pixel: 1920 x 1080 gives a stride of 7680 and a size of 8294400
       bytes. */
    int stride = width * 4, size = stride * height;
    int fd = memfd_create("fullscreen-window", MFD_CLOEXEC);
    /* A new memfd is empty. It must be given its size before the mapping is written to, since
       touching pages beyond the end of the file raises SIGBUS. */
    if (fd < 0 || ftruncate(fd, size) != 0) {
        perror("buffer");
        exit(1);
    }
    void *pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        perror("mmap");
        exit(1);
    }
    /* The same byte in red, green and blue makes grey, so one memset fills the picture; the fourth
       byte of each pixel is ignored in this format. */
    memset(pixels, 0x60, size);
    munmap(pixels, size);
    struct wl_shm_pool *pool = wl_shm_create_pool(window->shm, fd, size);
    struct wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    /* The buffer keeps the pool's memory alive, so the pool can go at once. The descriptor can be
       closed too, because libwayland duplicated it when the request was queued. */
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

/* The first frame drawn: the window is on the screen. */
static void on_frame_done(void *data, struct wl_callback *callback, uint32_t time) {
    struct window *window = data;
    (void)time;
    /* A frame callback fires once, and its proxy is the client's to destroy. */
    wl_callback_destroy(callback);
    window->shown = 1;
}
static const struct wl_callback_listener frame_listener = {on_frame_done};

/* Ends a configure sequence: on_toplevel_configure has already stored the size that came with it,
   and this draws at that size. */
static void on_surface_configure(void *data, struct xdg_surface *surface, uint32_t serial) {
    struct window *window = data;
    /* The acknowledgement must come before the commit that answers this configure. */
    xdg_surface_ack_configure(surface, serial);
    /* Without a size there is nothing to allocate, so no buffer is attached and nothing is
       committed. */
    if (window->width <= 0 || window->height <= 0) return;
    if (window->buffer) wl_buffer_destroy(window->buffer);
    window->buffer = grey_buffer(window, window->width, window->height);
    wl_surface_attach(window->surface, window->buffer, 0, 0);
    wl_surface_damage(window->surface, 0, 0, window->width, window->height);
    /* The callback belongs to the next commit, so it has to be requested before it. Once the
       window has shown, later configures ask for none. */
    if (!window->shown) wl_callback_add_listener(wl_surface_frame(window->surface), &frame_listener, window);
    /* The buffer, the damage and the frame request are pending state until this commit applies
       them together. */
    wl_surface_commit(window->surface);
}
static const struct xdg_surface_listener surface_listener = {on_surface_configure};

/* A width or height of 0 leaves the choice to the client; the size stored before is then kept. */
static void on_toplevel_configure(void *data, struct xdg_toplevel *toplevel, int32_t width, int32_t height,
                                  struct wl_array *states) {
    struct window *window = data;
    (void)toplevel;
    (void)states;
    if (width > 0 && height > 0) {
        window->width = width;
        window->height = height;
    }
}
/* A request to close is ignored, so the window stays up for the test. */
static void on_toplevel_close(void *data, struct xdg_toplevel *toplevel) {
    (void)data;
    (void)toplevel;
}
static const struct xdg_toplevel_listener toplevel_listener = {.configure = on_toplevel_configure,
                                                              .close = on_toplevel_close};

/* Wayland coordinates are fixed-point with 8 fractional bits, so a raw 2560 is 10.0. They are
   stored unrounded and rounded only in the printed text. */
static void pointer_at(struct window *window, wl_fixed_t x, wl_fixed_t y) {
    window->pointer_x = wl_fixed_to_double(x);
    window->pointer_y = wl_fixed_to_double(y);
    printf("at %.0f %.0f\n", window->pointer_x, window->pointer_y);
    /* Output to a pipe is buffered in blocks, so without the flush a waiting test would not see
       the line. */
    fflush(stdout);
}

/* Entering carries a position of its own. Taking it here gives a click the right place even if no
   motion comes first. */
static void on_enter(void *data, struct wl_pointer *pointer, uint32_t serial, struct wl_surface *surface,
                     wl_fixed_t x, wl_fixed_t y) {
    (void)pointer, (void)serial, (void)surface;
    pointer_at(data, x, y);
}
static void on_leave(void *data, struct wl_pointer *pointer, uint32_t serial, struct wl_surface *surface) {
    (void)data, (void)pointer, (void)serial, (void)surface;
}
static void on_motion(void *data, struct wl_pointer *pointer, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
    (void)pointer, (void)time;
    pointer_at(data, x, y);
}
/* Releases are dropped, so one click prints one line. The number printed is the Linux input code,
   272 for the left button. */
static void on_button(void *data, struct wl_pointer *pointer, uint32_t serial, uint32_t time, uint32_t button,
                      uint32_t state) {
    struct window *window = data;
    (void)pointer, (void)serial, (void)time;
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        printf("click %u %.0f %.0f\n", button, window->pointer_x, window->pointer_y);
        fflush(stdout);
    }
}
static void on_axis(void *data, struct wl_pointer *pointer, uint32_t time, uint32_t axis, wl_fixed_t value) {
    (void)data, (void)pointer, (void)time, (void)axis, (void)value;
}
static void on_frame(void *data, struct wl_pointer *pointer) { (void)data, (void)pointer; }
static void on_axis_source(void *data, struct wl_pointer *pointer, uint32_t source) {
    (void)data, (void)pointer, (void)source;
}
static void on_axis_stop(void *data, struct wl_pointer *pointer, uint32_t time, uint32_t axis) {
    (void)data, (void)pointer, (void)time, (void)axis;
}
static void on_axis_discrete(void *data, struct wl_pointer *pointer, uint32_t axis, int32_t discrete) {
    (void)data, (void)pointer, (void)axis, (void)discrete;
}
/* libwayland aborts on an event whose handler is null, so the events of no interest have empty
   handlers too. */
static const struct wl_pointer_listener pointer_listener = {
    .enter = on_enter,   .leave = on_leave, .motion = on_motion,           .button = on_button,
    .axis = on_axis,     .frame = on_frame, .axis_source = on_axis_source, .axis_stop = on_axis_stop,
    .axis_discrete = on_axis_discrete};

static void on_capabilities(void *data, struct wl_seat *seat, uint32_t capabilities) {
    struct window *window = data;
    /* Capabilities can be announced again when devices change; the check on the pointer prevents a
       second one, which would print each event twice. */
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !window->pointer) {
        window->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(window->pointer, &pointer_listener, window);
    }
}
static void on_seat_name(void *data, struct wl_seat *seat, const char *name) { (void)data, (void)seat, (void)name; }
static const struct wl_seat_listener seat_listener = {on_capabilities, on_seat_name};

static void on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                      uint32_t version) {
    struct window *window = data;
    (void)version;
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        window->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        window->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        window->shell = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(window->shell, &shell_listener, window);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && !window->seat) {
        /* Only the first seat is taken. The pointer inherits version 5 from it, which is why its
           listener also needs the frame, axis source, axis stop and axis discrete entries. */
        window->seat = wl_registry_bind(registry, name, &wl_seat_interface, 5);
        wl_seat_add_listener(window->seat, &seat_listener, window);
    }
}
static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

int main(void) {
    struct window window = {0};
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fullscreen_window: no Wayland display\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &window);
    /* Waits until the compositor has answered, so on_global has run for the globals it announced
       before they are checked. */
    wl_display_roundtrip(display);
    if (!window.compositor || !window.shm || !window.shell || !window.seat) {
        fprintf(stderr, "fullscreen_window: the compositor lacks wl_compositor, wl_shm, xdg_wm_base or wl_seat\n");
        return 1;
    }
    window.surface = wl_compositor_create_surface(window.compositor);
    struct xdg_surface *surface = xdg_wm_base_get_xdg_surface(window.shell, window.surface);
    xdg_surface_add_listener(surface, &surface_listener, &window);
    struct xdg_toplevel *toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, &window);
    xdg_toplevel_set_title(toplevel, "fullscreen window");
    /* A null output lets the compositor choose the screen. */
    xdg_toplevel_set_fullscreen(toplevel, NULL);
    /* This first commit has no buffer on purpose: it asks for the first configure, and xdg-shell
       forbids attaching a buffer before that has been acknowledged. */
    wl_surface_commit(window.surface);

    int announced = 0;
    struct pollfd watched[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        /* Queued requests must go out before the sleep in poll, or the compositor would have
           nothing to answer. */
        wl_display_flush(display);
        if (poll(watched, 2, -1) < 0) {
            wl_display_cancel_read(display);
            break;
        }
        if (watched[0].revents & POLLIN) {
            if (wl_display_read_events(display) != 0) break;
        } else {
            /* A prepared read has to end in either a read or a cancel, also when only standard
               input woke the loop. */
            wl_display_cancel_read(display);
        }
        /* The handlers run here, so a frame callback that has just arrived sets shown in time for
           the check below. */
        if (wl_display_dispatch_pending(display) < 0) break;
        if (watched[0].revents & (POLLERR | POLLHUP)) break;
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            char line[64];
            /* What is typed does not matter; a result of 0 is the end of the input and closes the
               window. */
            if (read(STDIN_FILENO, line, sizeof line) <= 0) break;
        }
        if (window.shown && !announced) {
            announced = 1;
            printf("ready %d %d\n", window.width, window.height);
            fflush(stdout);
        }
    }
    wl_display_disconnect(display);
    return 0;
}
