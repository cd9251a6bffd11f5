/* Drives KWin's pointer through its fake-input interface
 * (org_kde_kwin_fake_input), which KWin offers only to a program that a
 * desktop entry names with X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input.
 * Reads commands from standard input, one a line, and answers "ok" to each
 * once KWin has handled it:
 *   move X Y    the pointer to X,Y in the compositor's coordinates
 *   click       press and release the left button */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input *fake_input;

static void on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                      uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3);
}
static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

int main(void) {
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fake_pointer: no Wayland display\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "fake_pointer: KWin does not offer org_kde_kwin_fake_input (version 3) to this program\n");
        wl_display_disconnect(display);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "kalupa tests", "drive the pointer");
    char line[128];
    int status = 0;
    while (status == 0 && fgets(line, sizeof line, stdin)) {
        double x, y;
        if (sscanf(line, "move %lf %lf", &x, &y) == 2) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
        } else if (strncmp(line, "click", 5) == 0) {
            org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
            org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            fprintf(stderr, "fake_pointer: unknown command %s", line);
            status = 2;
            break;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "fake_pointer: the connection to KWin failed\n");
            status = 1;
            break;
        }
        printf("ok\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return status;
}
