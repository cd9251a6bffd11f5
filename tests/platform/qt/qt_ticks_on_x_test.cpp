// The ticks of a window laid out as the gauge is, on a private X server, on
// the clock thread as the program runs them: every kind of change a tick
// makes is drawn into the window's frame and written to the window by the
// ticks themselves (that one, or the next where the display shows no frame
// in between), and the window shows the painter's pixels after each.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_window.h"
#include "tests/platform/qt/painted_gauge.h"
#include "tests/support/xcb_connection.h"
#include "tests/support/xvfb_server.h"

namespace kalupa {
namespace {

using testing::GaugeState;
using testing::kDrawnRows;
using testing::PaintedGauge;

QtToolkit* toolkit = nullptr;
// The connection the windows write their frames on, as the program's own.
xcb_connection_t* frames = nullptr;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// What reaches the window's widget: paint events, and the calls a tick
// posts for the user-interface thread to draw what it could not.
class EventCounts : public QObject {
public:
    int paints = 0;
    int deferred = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        if (event->type() == QEvent::MetaCall) ++deferred;
        return false;
    }
};

// Runs the event loop, ticks running meanwhile, until done says so (within
// a minute, so that a fault fails instead of hanging); then lets whatever
// the ticks posted run.
bool RunUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer look;
    int looks = 0;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || ++looks > 12000) loop.quit();
    });
    look.start(5);
    if (!done()) loop.exec();
    toolkit->Lock().Hold();
    QCoreApplication::sendPostedEvents();
    return done();
}

// The window's pixels as the X server holds them, once it has taken every
// write sent on the frames' connection.
QImage ShownPixels(xcb_connection_t* own, QWidget& widget, QSize size) {
    std::free(xcb_get_input_focus_reply(frames, xcb_get_input_focus(frames), nullptr));
    std::unique_ptr<xcb_get_image_reply_t, FreeReply> reply(xcb_get_image_reply(
        own,
        xcb_get_image(own, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(widget.winId()), 0, 0,
                      static_cast<std::uint16_t>(size.width()), static_cast<std::uint16_t>(size.height()), ~0u),
        nullptr));
    QImage image(size, QImage::Format_RGB32);
    if (!reply || xcb_get_image_data_length(reply.get()) != size.width() * size.height() * 4) return {};
    std::memcpy(image.bits(), xcb_get_image_data(reply.get()),
                static_cast<std::size_t>(size.width() * size.height() * 4));
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] |= 0xFF000000;
    }
    return image;
}

int Differing(const QImage& shown, const QImage& painted) {
    if (shown.size() != painted.size()) return -1;
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != painted.pixel(x, y);
    return differing;
}

TEST(TicksOnX, EveryKindOfChangeIsDrawnByTheTickAndShowsThePaintersPixels) {
    testing::XcbConnection own(xcb_connect(nullptr, nullptr));
    ASSERT_EQ(xcb_connection_has_error(own.get()), 0);
    WindowStyle style;
    style.border = BorderStyle::None;
    style.backColor = 0x00FFFFFF;
    auto window = toolkit->CreateWindow(style);
    window->Move(0, 0, 1665, 825);
    std::array<Shape*, 4> bars{};
    std::array<Label*, 4> values{};
    std::array<Label*, 4> captions{};
    const char* names[4] = {"SYSTEM", "GDI", "USER", "Memory"};
    for (int i = 0; i < 4; ++i) bars[i] = &window->AddShape(i, {kDrawnRows[i].bar, 0x00FF8080, 0x00FFC0C0, true});
    for (int i = 0; i < 4; ++i)
        captions[i] =
            &window->AddLabel(i, {kDrawnRows[i].caption, names[i], 0x000000FF, Alignment::Left, Font{}, true});
    for (int i = 0; i < 4; ++i)
        values[i] = &window->AddLabel(i, {kDrawnRows[i].value, "xx%", 0x00FFC0C0, Alignment::Right, Font{}, true});

    // Each step is what one tick changes.
    const std::vector<GaugeState> steps = {
        {{"57%", "99%", "100%", "20,971,520KB"}, {0x0080FF80, 0x00FFC0C0, 0x0080FF80, 0x0000C0C0}, 0x000000FF,
         {57, 99, 100, 43}},
        // The memory text alone.
        {{"57%", "99%", "100%", "20,971,516KB"}, {0x0080FF80, 0x00FFC0C0, 0x0080FF80, 0x0000C0C0}, 0x000000FF,
         {57, 99, 100, 43}},
        // A percentage and its bar, whose end lies under the value text.
        {{"57%", "98%", "100%", "20,971,516KB"}, {0x0080FF80, 0x00FFC0C0, 0x0080FF80, 0x0000C0C0}, 0x000000FF,
         {57, 98, 100, 43}},
        // A bar under its caption alone, and the memory bar under its caption.
        {{"57%", "98%", "100%", "20,971,516KB"}, {0x0080FF80, 0x00FFC0C0, 0x0080FF80, 0x0000C0C0}, 0x000000FF,
         {30, 98, 100, 20}},
        // Two rows at once, as the System figure follows the others, one to three digits.
        {{"5%", "9%", "100%", "20,971,516KB"}, {0x0080FF80, 0x00FFC0C0, 0x0080FF80, 0x0000C0C0}, 0x000000FF,
         {5, 9, 100, 20}},
        // Colour bands, with the texts as they were.
        {{"5%", "9%", "100%", "20,971,516KB"}, {0x008080FF, 0x00FF8080, 0x0080FF80, 0x00C00000}, 0x000000FF,
         {5, 9, 100, 20}},
        // A bar gone, and the memory bar under the memory text.
        {{"5%", "0%", "100%", "4,194,303KB"}, {0x008080FF, 0x00FF8080, 0x0080FF80, 0x00C00000}, 0x000000FF,
         {5, 0, 100, 96}},
        // Back to the first state, every kind at once.
        {{"57%", "99%", "100%", "20,971,520KB"}, {0x0080FF80, 0x00FFC0C0, 0x0080FF80, 0x0000C0C0}, 0x000000FF,
         {57, 99, 100, 43}},
    };
    std::atomic<int> next{-1};
    std::atomic<int> applied{-1};
    std::atomic<int> ticks{0};
    Timer& timer = window->AddTimer(10);
    timer.OnTimer = [&] {
        ++ticks;
        const int step = next.exchange(-1);
        if (step < 0) return;
        const GaugeState& state = steps[static_cast<std::size_t>(step)];
        for (int i = 0; i < 4; ++i) {
            bars[i]->SetWidth(state.widths[i]);
            values[i]->SetCaption(state.values[i]);
            values[i]->SetForeColor(state.valueColors[i]);
        }
        applied = step;
    };

    QWidget& widget = static_cast<QtWindow&>(*window).Widget();
    EventCounts counts;
    widget.installEventFilter(&counts);
    window->Show();
    ASSERT_TRUE(RunUntil([&] { return counts.paints > 0; })) << "the window was never painted";
    const qreal ratio = widget.devicePixelRatioF();
    const QSize device(qCeil(111 * ratio), qCeil(55 * ratio));

    // The first time through, what no tick drew before (a glyph at a place,
    // the bars' looks) is drawn on the user-interface thread; the second
    // time, every change is drawn by the tick that made it.
    for (int pass = 0; pass < 2; ++pass) {
        counts.paints = 0;
        counts.deferred = 0;
        for (std::size_t step = 0; step < steps.size(); ++step) {
            next = static_cast<int>(step);
            ASSERT_TRUE(RunUntil([&] { return applied == static_cast<int>(step); })) << "no tick ran step " << step;
            // A tick before the display's next frame leaves its drawing to the next.
            const int after = ticks + 2;
            ASSERT_TRUE(RunUntil([&] { return ticks >= after; }));
            QImage painted = PaintedGauge(steps[step], QImage(), ratio);
            painted.setDevicePixelRatio(1);
            EXPECT_EQ(Differing(ShownPixels(own.get(), widget, device), painted), 0)
                << "pass " << pass << ", step " << step << " at scale " << ratio;
        }
        if (pass == 0) continue;
        // The count is the behaviour: a tick's change never costs a paint,
        // nor a trip to the user-interface thread.
        EXPECT_EQ(counts.paints, 0);
        EXPECT_EQ(counts.deferred, 0);
    }
    widget.removeEventFilter(&counts);
}

}  // namespace
}  // namespace kalupa

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Gtest lists the cases without an X server; only a run needs one.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    kalupa::testing::XvfbServer server;
    if (!server.IsRunning()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    kalupa::QtToolkit qt(argc, argv, {1, 4, "1.4.0.1", "built for the tests"});
    kalupa::toolkit = &qt;
    // The program writes its frames on a connection of its own.
    kalupa::testing::XcbConnection frames(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(frames.get())) return 1;
    kalupa::frames = frames.get();
    qt.WriteFramesOn(frames.get());
    const int result = RUN_ALL_TESTS();
    return result;
}
