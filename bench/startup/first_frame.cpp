// Start to first frame: the time from starting the gauge to its window being
// on the screen with its bars drawn. Run on a private X server with no window
// manager, so that the gauge's window is a child of the root:
//
//   first_frame <kalupa binary> [runs]
//
// The binary is run from a throw-away copy of its folder each time. The first
// run is cold (fonts and libraries not yet in the page cache); the others are
// warm and their median is the figure to read.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The bars' fill colour; a bar is drawn once the first tick has run.
bool HasBar(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, 111, 55, ~0u), nullptr);
    if (!image) return false;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
    int count = xcb_get_image_data_length(image) / 4;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) found = (pixels[i] & 0xFFFFFF) == 0x8080FF;
    std::free(image);
    return found;
}

struct Run {
    double mappedMilliseconds = -1;
    double frameMilliseconds = -1;
};

Run StartOnce(xcb_connection_t* connection, const std::filesystem::path& binary) {
    auto folder = std::filesystem::temp_directory_path() / ("kalupa-first-frame-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(binary, folder / "kalupa");
    std::string program = (folder / "kalupa").string();

    Run run;
    auto start = Clock::now();
    pid_t child = 0;
    char* arguments[] = {program.data(), nullptr};
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
        std::perror("posix_spawn");
        return run;
    }
    auto elapsed = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    xcb_window_t window = 0;
    while (window == 0 && elapsed() < 10000) {
        xcb_generic_event_t* event = xcb_wait_for_event(connection);
        if (!event) break;
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            run.mappedMilliseconds = elapsed();
        }
        std::free(event);
    }
    while (window != 0 && elapsed() < 10000) {
        if (HasBar(connection, window)) {
            run.frameMilliseconds = elapsed();
            break;
        }
        usleep(500);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    // Events from the window going away are not this run's.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
    std::filesystem::remove_all(folder);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <kalupa binary> [runs]\n", argv[0]);
        return 2;
    }
    std::filesystem::path binary = std::filesystem::absolute(argv[1]);
    int runs = argc > 2 ? std::max(2, std::atoi(argv[2])) : 11;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X server at $DISPLAY\n");
        return 2;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<double> mapped, frames;
    for (int i = 0; i < runs; ++i) {
        Run run = StartOnce(connection, binary);
        std::printf("run %2d: window mapped %7.1f ms, first frame %7.1f ms%s\n", i + 1, run.mappedMilliseconds,
                    run.frameMilliseconds, i == 0 ? "  (cold)" : "");
        if (i > 0 && run.frameMilliseconds >= 0) {
            mapped.push_back(run.mappedMilliseconds);
            frames.push_back(run.frameMilliseconds);
        }
    }
    std::printf("warm median: window mapped %.1f ms, first frame %.1f ms (budget under 100 ms: %s)\n", Median(mapped),
                Median(frames), Median(frames) >= 0 && Median(frames) < 100 ? "PASS" : "OVER");
    xcb_disconnect(connection);
    return 0;
}
