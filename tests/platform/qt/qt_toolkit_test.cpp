#include "platform/qt/qt_toolkit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QtMath>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "gauge/form1.h"
#include "platform/qt/clock_timer.h"
#include "platform/qt/glyph_text.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_display_on_qt.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/qt_window_calls.h"
#include "tests/support/fake_services.h"
#include "tests/platform/qt/painted_gauge.h"
#include "tests/platform/toolkit/toolkit_contract.h"
#include "tests/support/private_home.h"
#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

QtToolkit* toolkit = nullptr;

// What a label painted on its own is made on: the presenter of a widget
// that is never shown, as of a window without X.
struct LabelCanvas {
    QWidget widget;
    std::vector<std::unique_ptr<QtShape>> shapes;
    std::vector<std::unique_ptr<QtLabel>> labels;
    FramePresenter presenter{toolkit->Lock(), nullptr, nullptr, widget, WindowStyle{}.backColor, shapes, labels};
};

QImage Grab(Window& window) {
    QWidget& widget = static_cast<QtWindow&>(window).Widget();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The Qt toolkit for the shared suite: its pixels as the widget draws them.
struct QtSystem {
    static WindowToolkit& Toolkit() { return *toolkit; }
    static testing::Pixels Grab(Window& window) {
        QImage image = kalupa::Grab(window);
        testing::Pixels pixels{image.width(), image.height(), {}};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) pixels.rgb.push_back(image.pixel(x, y) & 0xFFFFFF);
        return pixels;
    }
    static std::vector<std::string> MenuItems(Menu& menu) {
        std::vector<std::string> items;
        for (QAction* action : static_cast<QtMenu&>(menu).Widget().actions())
            items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return items;
    }
    static bool RunUntil(const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (done()) loop.quit();
        });
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &loop, [&] { loop.quit(); });
        look.start(1);
        giveUp.start(10000);
        if (!done()) loop.exec();
        toolkit->Lock().Hold();
        return done();
    }
    static void Press(Window& window, const MouseEvent& at, bool doubleClick) {
        QWidget& widget = static_cast<QtWindow&>(window).Widget();
        const Qt::MouseButton button = at.button == kButtonLeft    ? Qt::LeftButton
                                       : at.button == kButtonRight ? Qt::RightButton
                                                                   : Qt::MiddleButton;
        Qt::KeyboardModifiers keys;
        if (at.shift & kShiftMask) keys |= Qt::ShiftModifier;
        if (at.shift & kCtrlMask) keys |= Qt::ControlModifier;
        if (at.shift & kAltMask) keys |= Qt::AltModifier;
        const QPointF local(at.x, at.y);
        QMouseEvent press(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, local,
                          widget.mapToGlobal(local), button, button, keys);
        QCoreApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, widget.mapToGlobal(local), button, Qt::NoButton, keys);
        QCoreApplication::sendEvent(&widget, &release);
    }
    // The offscreen platform has one screen of 800 x 800 logical pixels.
    static std::size_t MonitorCount() { return 1; }
    static MonitorArea PrimaryMonitorPixels() { return {0, 0, 800, 800, true}; }
};

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(OnQt, ToolkitContract, QtSystem);
}  // namespace testing

namespace {

using testing::Box;
using testing::GaugeState;
using testing::kDrawnRows;
using testing::PaintedGauge;

TEST(QtWindows, TheGaugeIsAFramelessToolWindow) {
    testing::GaugeOn gauge(*toolkit);
    QWidget& widget = static_cast<QtWindow&>(gauge.form.window()).Widget();
    EXPECT_EQ(widget.size(), QSize(111, 55));
    EXPECT_TRUE(widget.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(widget.windowFlags() & Qt::Tool) << "a tool window gets no taskbar button";
}

TEST(QtToolkitFacts, TheApplicationCarriesTheProgramsVersion) {
    EXPECT_EQ(QApplication::applicationVersion().toStdString(), toolkit->VersionText())
        << "what the session manager and the platform see";
}

// Ticks change a few texts, colours and bars of a window already drawn; each
// step must show exactly what the painter draws from scratch.
TEST(QtFrames, EveryStepShowsThePaintersPixels) {
    testing::TemporaryFolder folder;
    QImage skin(111, 55, QImage::Format_RGB32);
    for (int y = 0; y < 55; ++y)
        for (int x = 0; x < 111; ++x) skin.setPixel(x, y, qRgb(x * 2, 255 - y * 4, (x * y) % 256));
    ASSERT_TRUE(skin.save(QString::fromStdString(folder.File("skin.bmp")), "BMP"));

    auto window = toolkit->CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    std::array<Shape*, 4> bars{};
    std::array<Label*, 4> captions{}, values{};
    const char* names[4] = {"SYSTEM", "GDI", "USER", "Memory"};
    for (int i = 0; i < 4; ++i)
        bars[i] = &window->AddShape(i, {kDrawnRows[i].bar, 0x00FF8080, 0x00FFC0C0, true});
    for (int i = 0; i < 4; ++i)
        captions[i] = &window->AddLabel(i, {kDrawnRows[i].caption, names[i], 0x008080FF, Alignment::Left, Font{}, true});
    for (int i = 0; i < 4; ++i)
        values[i] = &window->AddLabel(i, {kDrawnRows[i].value, "xx%", 0x00FFC0C0, Alignment::Right, Font{}, true});
    Grab(*window);

    const std::vector<GaugeState> steps = {
        {{"57%", "99%", "100%", "20,971,520KB"}, {0x0080FF80, 0x00FFC0C0, 0x0080FF80, 0x0000C0C0}, 0x000000FF,
         {57, 99, 100, 43}},
        {{"57%", "98%", "100%", "20,971,516KB"}, {0x0080FF80, 0x00FFC0C0, 0x0080FF80, 0x0000C0C0}, 0x000000FF,
         {57, 98, 100, 43}},
        {{"5%", "0%", "71%", "FULL"}, {0x008080FF, 0x008080FF, 0x008080FF, 0}, 0x000000FF, {5, 0, 71, 0}},
        {{"100%", "100%", "100%", "1,048,576KB"}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}, 0x00123456,
         {100, 100, 0, 100}},
        {{"12%", "34%", "56%", "KB"}, {0, 0, 0, 0}, 0x00123456, {12, 34, 56, 78}},
        {{"1%", "2%", "3%", "57KB"}, {0x00C0C0C0, 0x00808080, 0x00404040, 0x00FF8080}, 0x008080FF, {1, 2, 3, 4}},
        {{"1%", "2%", "3%", "4,194,303KB"}, {0x00C0C0C0, 0x00808080, 0x00404040, 0x00FF8080}, 0x008080FF,
         {1, 2, 3, 4}},
    };
    for (bool withPicture : {false, true}) {
        QImage picture;
        std::vector<GaugeState> sequence = steps;
        if (withPicture) {
            ASSERT_TRUE(window->SetPicture(folder.File("skin.bmp")));
            picture = skin;
            // A new skin under a text that changes alone.
            GaugeState memoryOnly = steps.back();
            memoryOnly.values[3] = "4,194,299KB";
            sequence.insert(sequence.begin(), memoryOnly);
        }
        for (std::size_t step = 0; step < sequence.size(); ++step) {
            const GaugeState& state = sequence[step];
            for (int i = 0; i < 4; ++i) {
                bars[i]->SetWidth(state.widths[i]);
                values[i]->SetCaption(state.values[i]);
                values[i]->SetForeColor(state.valueColors[i]);
                captions[i]->SetForeColor(state.captionColor);
            }
            QImage shown = Grab(*window);
            QImage painted = PaintedGauge(state, picture, shown.devicePixelRatio());
            ASSERT_EQ(shown.size(), painted.size());
            int differing = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != painted.pixel(x, y);
            EXPECT_EQ(differing, 0) << "step " << step << (withPicture ? " over the picture" : "") << " at scale "
                                    << shown.devicePixelRatio();
        }
    }
    // The memory text, the one that changes at every tick on a busy machine,
    // came from its glyphs; the others share rows with the texts below them
    // and go through the painter.
    EXPECT_TRUE(static_cast<QtLabel*>(values[3])->DrawsQuickly());
}

// A tick draws only the columns of a value text that changed, over what lies
// under them; the box must end up as the painter draws the new text. The
// steps are taken twice: first as the user-interface thread takes them, Qt
// drawing what has not been drawn before, then backwards as the clock thread
// takes them, from what the first pass kept, with nothing new for Qt to draw.
TEST(QtFrames, AChangedTextRedrawsOnlyItsChangedGlyphsAndShowsThePaintersPixels) {
    auto window = toolkit->CreateWindow(WindowStyle{});
    window->Move(0, 0, 1665, 825);
    const QRect box = Box(kDrawnRows[3].value);
    Label& value =
        window->AddLabel(3, {kDrawnRows[3].value, "20,971,520KB", 0x0000C0C0, Alignment::Right, Font{}, true});
    Grab(*window);
    QImage frame = Grab(*window);
    const qreal ratio = frame.devicePixelRatio();
    const QRect device = GlyphText::DeviceBox(box, ratio);
    auto& label = static_cast<QtLabel&>(value);

    struct Step {
        const char* text;
        Color color;
        bool onlyTheLastDigits;
    };
    const std::vector<Step> steps = {
        {"20,971,516KB", 0x0000C0C0, false},  // the first quick drawing is the whole box
        {"20,971,509KB", 0x0000C0C0, true},
        {"9,971,509KB", 0x0000C0C0, false},  // one digit fewer: every glyph moves
        {"9,971,509KB", 0x00FF8080, false},  // a new colour
        {"9,971,510KB", 0x00FF8080, true},
        {"57KB", 0x00FF8080, false},
        {"", 0x00FF8080, false},
        {"1,048,576KB", 0x00FF8080, false},
        {"1,048,577KB", 0x00FF8080, true},
        {"1,048,5%7KB", 0x00FF8080, false},  // as long, but wider: the glyphs before it move
        {"1,048,577KB", 0x00FF8080, false},
    };
    LabelCanvas reference;
    auto check = [&](const Step& step, bool mayPaint) {
        value.SetCaption(step.text);
        value.SetForeColor(step.color);
        QRect drawn;
        ASSERT_TRUE(label.DrawQuickly(FramePixels::Of(frame), mayPaint, &drawn))
            << step.text << (mayPaint ? "" : " without Qt");

        QImage painted(frame.size(), QImage::Format_RGB32);
        painted.setDevicePixelRatio(ratio);
        painted.fill(Qt::white);
        QPainter painter(&painted);
        QtLabel(reference.presenter, 0, {kDrawnRows[3].value, step.text, step.color, Alignment::Right, Font{}, true})
            .Paint(painter, Qt::white);
        painter.end();
        EXPECT_TRUE(frame == painted) << '"' << step.text << '"' << (mayPaint ? "" : " without Qt")
                                      << " at scale " << ratio;
        EXPECT_TRUE(drawn.isEmpty() || device.contains(drawn)) << step.text;
        if (step.onlyTheLastDigits && mayPaint) {
            EXPECT_LT(drawn.width(), device.width() / 2) << step.text;
        }
    };
    for (const Step& step : steps) check(step, true);
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) check(*step, false);
}

// A layout that fails partway, where a glyph at one position is not rendered
// yet and may not be, may already have placed the glyphs before it; what the
// box shows is still the last drawing, and the next layout draws again
// whatever differs from that, here the first digit the failed layout placed.
TEST(QtFrames, ALayoutThatFailsPartwayLeavesTheNextDrawingRight) {
    QImage frame(111, 55, QImage::Format_RGB32);
    frame.fill(Qt::white);
    const QRect box(48, 39, 59, 17);
    const QRect device = GlyphText::DeviceBox(box, frame.devicePixelRatio()) & frame.rect();
    GlyphText glyphs(ToQFont(Font{}));
    glyphs.SetBackground(frame.copy(device), device);
    LabelCanvas reference;
    auto painted = [&](const char* text) {
        QImage image(frame.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QtLabel(reference.presenter, 0,
                {{box.left(), box.top(), box.width(), box.height()}, text, 0x005A1EC8, Alignment::Right, Font{}, true})
            .Paint(painter, Qt::white);
        return image;
    };
    struct Step {
        const char* text;
        bool mayRender;
        bool laid;
        const char* shown;
    };
    const std::vector<Step> steps = {
        {"11KB", true, true, "11KB"},
        {"21KB", true, true, "21KB"},  // the 2 becomes known at the first place
        {"31KB", true, true, "31KB"},  // and the 3, there only
        {"11KB", true, true, "11KB"},
        {"23KB", false, false, "11KB"},  // no 3 at the second place: the 2 is placed, nothing drawn
        {"21KB", false, true, "21KB"},
    };
    for (const Step& step : steps) {
        const FramePixels pixels = FramePixels::Of(frame);
        const bool laid = glyphs.LayOut(pixels, box, true, step.text, qRgb(200, 30, 90), step.mayRender);
        EXPECT_EQ(laid, step.laid) << step.text;
        if (laid) glyphs.DrawLayout(pixels, glyphs.Changed());
        EXPECT_TRUE(frame == painted(step.shown)) << step.text << " should show " << step.shown;
    }
}

// Draws text over what frame holds in box as a label does: the frame's pixels
// there are the background, set again wherever they are not the one kept already.
bool DrawOverFrame(GlyphText& glyphs, QImage& frame, const QRect& box, bool alignRight, const std::string& text,
                   QRgb color, bool mayRender, QImage& kept) {
    const QRect device = GlyphText::DeviceBox(box, frame.devicePixelRatio()) & frame.rect();
    const QImage under = frame.copy(device);
    if (device != glyphs.BackgroundRect() || under != kept) {
        if (!mayRender) return false;
        kept = under;
        glyphs.SetBackground(kept, device);
    }
    const FramePixels pixels = FramePixels::Of(frame);
    if (!glyphs.LayOut(pixels, box, alignRight, text, color, mayRender)) return false;
    glyphs.DrawLayout(pixels, device);
    return true;
}

// Every pair of the value texts' characters, drawn from glyphs over a
// picture, at its natural width and squeezed, against the painter's drawText,
// at whole and fractional scales, blended from the glyphs' coverage and from
// columns Qt drew (as subpixel text is drawn). Each text is drawn once as the
// user-interface thread draws it, Qt drawing what it has not drawn before, and
// again, after a few others, from what was kept.
TEST(QtFrames, GlyphTextMatchesThePainterForEveryPair) {
    const std::string characters = "0123456789,.%KB";
    const QFont font = ToQFont(Font{});
    for (GlyphText::GreyColumns greyColumns : {GlyphText::GreyColumns::Blended, GlyphText::GreyColumns::DrawnByQt}) {
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            QImage background(qCeil(111 * ratio), qCeil(55 * ratio), QImage::Format_RGB32);
            background.setDevicePixelRatio(ratio);
            for (int y = 0; y < background.height(); ++y)
                for (int x = 0; x < background.width(); ++x)
                    background.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x + y) % 256));
            for (QRect box : {QRect(48, 39, 59, 17), QRect(82, 12, 25, 17)}) {
                for (bool right : {true, false}) {
                    // A few texts at a time, so that the columns kept for them
                    // are all still there when they are drawn again.
                    std::vector<std::pair<std::string, QImage>> painted;
                    auto drawBothWays = [&] {
                        GlyphText glyphs(font, greyColumns);
                        QImage kept;
                        for (bool fromColumns : {false, true}) {
                            for (const auto& [text, image] : painted) {
                                QImage quick = background;
                                ASSERT_TRUE(DrawOverFrame(glyphs, quick, box, right, text, qRgb(200, 30, 90), !fromColumns, kept))
                                    << text << (fromColumns ? " from its columns" : "");
                                EXPECT_TRUE(quick == image) << '"' << text << "\" in " << box.width()
                                                            << (right ? " right" : " left") << " at scale " << ratio
                                                            << (fromColumns ? " from what was kept" : "")
                                                            << (greyColumns == GlyphText::GreyColumns::Blended
                                                                    ? " blended"
                                                                    : " from Qt's columns");
                            }
                        }
                        painted.clear();
                    };
                    for (char first : characters)
                        for (char second : characters)
                            for (const char* pattern : {"%1%2", "12,3%1%2,4%1%2"}) {
                                const std::string text =
                                    QString::fromLatin1(pattern).arg(QChar(first)).arg(QChar(second)).toStdString();
                                LabelCanvas reference;
                                QImage image = background;
                                QPainter painter(&image);
                                painter.setClipRect(box);
                                QtLabel label(reference.presenter, 0,
                                              {{box.left(), box.top(), box.width(), box.height()}, text, 0x005A1EC8,
                                               right ? Alignment::Right : Alignment::Left, Font{}, true});
                                label.Paint(painter, Qt::white);
                                painter.end();
                                painted.emplace_back(text, image);
                                if (painted.size() == 8) drawBothWays();
                            }
                    drawBothWays();
                }
            }
        }
    }
}

// The columns Qt draws for a text's glyphs are kept only up to a bound; past
// it, here with hundreds of distinct texts through one text's glyphs at twice
// the scale, they are drawn anew, and every text still shows the painter's
// pixels.
TEST(QtFrames, GlyphTextPastItsKeptColumnsStillMatchesThePainter) {
    const std::string characters = "0123456789,.%KB";
    const qreal ratio = 2.0;
    QImage background(qCeil(111 * ratio), qCeil(55 * ratio), QImage::Format_RGB32);
    background.setDevicePixelRatio(ratio);
    for (int y = 0; y < background.height(); ++y)
        for (int x = 0; x < background.width(); ++x) background.setPixel(x, y, qRgb((x * 5) % 256, (y * 11) % 256, 90));
    const QRect box(48, 39, 59, 17);
    GlyphText glyphs(ToQFont(Font{}), GlyphText::GreyColumns::DrawnByQt);
    QImage kept;
    std::vector<std::pair<std::string, QImage>> painted;
    for (char first : characters)
        for (char second : characters) {
            const std::string text =
                QString::fromLatin1("12,3%1%2,4%1%2").arg(QChar(first)).arg(QChar(second)).toStdString();
            LabelCanvas reference;
            QImage image = background;
            QPainter painter(&image);
            painter.setClipRect(box);
            const LabelStyle style{{box.left(), box.top(), box.width(), box.height()}, text, 0x005A1EC8,
                                   Alignment::Right, Font{}, true};
            QtLabel(reference.presenter, 0, style).Paint(painter, Qt::white);
            painter.end();
            painted.emplace_back(text, image);
        }
    for (const auto& [text, image] : painted) {
        QImage quick = background;
        ASSERT_TRUE(DrawOverFrame(glyphs, quick, box, true, text, qRgb(200, 30, 90), true, kept)) << text;
        EXPECT_TRUE(quick == image) << '"' << text << '"';
    }
}

// A clock timer's events run only while the user-interface thread sleeps
// waiting for events, here in a modal loop, never while it runs; none after Stop.
TEST(ClockTimers, TickOnlyWhileTheUserInterfaceThreadWaits) {
    std::atomic<int> ticks{0};
    QEventLoop modal;
    ClockTimer timer(1, toolkit->Lock(), [] { return true; }, [] {});
    timer.OnTimer = [&] {
        if (++ticks == 3) QMetaObject::invokeMethod(&modal, [&] { modal.quit(); }, Qt::QueuedConnection);
    };
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &modal, [&] { modal.quit(); });
    guard.start(10000);
    modal.exec();
    toolkit->Lock().Hold();
    ASSERT_GE(ticks.load(), 3) << "the ticks ran while the loop waited";

    const int held = ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(ticks.load(), held) << "no tick while the user-interface thread runs";
    timer.Stop();
    const int stopped = ticks.load();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 30);
    EXPECT_EQ(ticks.load(), stopped) << "no tick after Stop";
}

TEST(QtMenus, TheSeparatorIsAPlainLine) {
    // The same menu twice: once with our "-" item, once with Qt's own plain
    // separator. The styles draw a separator's text as a section title.
    auto window = toolkit->CreateWindow(WindowStyle{});
    auto& ours = static_cast<QtMenu&>(window->AddMenu("右クリ"));
    QMenu plain;
    for (const char* caption : {"Windows の終了(&U)...", "-", "&About..."}) {
        ours.AddItem(caption);
        if (std::string_view(caption) == "-") plain.addSeparator();
        else plain.addAction(QString::fromUtf8(caption));
    }
    QMenu& menu = ours.Widget();
    for (QMenu* each : {&menu, &plain}) each->ensurePolished();
    QRect line = menu.actionGeometry(menu.actions()[1]);
    ASSERT_EQ(menu.sizeHint(), plain.sizeHint());
    ASSERT_EQ(line, plain.actionGeometry(plain.actions()[1]));
    menu.resize(menu.sizeHint());
    plain.resize(plain.sizeHint());
    QImage drawn = menu.grab(line).toImage();
    EXPECT_EQ(drawn, plain.grab(line).toImage());
}

// The display without an X connection, as where the toolkit draws on no X
// server: the pointer source and the toolkit answer for the pointer, the
// toolkit for the screen, and the window calls act on the toolkit's windows.
// A pointer source with something to say or not.
struct SettablePointerSource : PointerSource {
    std::optional<Point> answer;
    bool Read(Point& position) override {
        if (answer) position = *answer;
        return answer.has_value();
    }
};

class QtDisplayWithoutX : public ::testing::Test {
protected:
    SettablePointerSource source_;
    QtWindowCalls windowCalls_{*toolkit};
    QtDisplayOnQt display_{source_, windowCalls_};
};

TEST_F(QtDisplayWithoutX, ThePointerComesFromTheSourceFirstElseFromTheToolkitOnItsThreadOnly) {
    QCursor::setPos(12, 34);
    Point position{};
    ASSERT_EQ(display_.GetCursorPos(position), 1);
    EXPECT_EQ(position.x, QCursor::pos().x());
    EXPECT_EQ(position.y, QCursor::pos().y());
    std::int32_t offThread = -1;
    std::thread([&] { offThread = display_.GetCursorPos(position); }).join();
    EXPECT_EQ(offThread, 0) << "the clock thread goes without the toolkit's pointer";

    source_.answer = Point{700, 500};
    std::thread([&] { offThread = display_.GetCursorPos(position); }).join();
    EXPECT_EQ(offThread, 1);
    EXPECT_EQ(position.x, 700);
    EXPECT_EQ(position.y, 500);
}

TEST_F(QtDisplayWithoutX, TheToolkitAnswersForTheScreen) {
    EXPECT_EQ(display_.GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(display_.GetSystemMetrics(SM_CYSCREEN), 800);
    std::vector<MonitorInfo> monitors;
    ASSERT_EQ(display_.EnumDisplayMonitors(monitors), 1);
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].rcMonitor.right - monitors[0].rcMonitor.left, 800);
    EXPECT_EQ(monitors[0].dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(display_.GetAsyncKeyState(VK_LBUTTON), 0) << "no button is down";
}

TEST_F(QtDisplayWithoutX, WindowCallsFindAWindowByItsHandleOnlyWhileItLives) {
    constexpr std::uint32_t kFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
    auto window = toolkit->CreateWindow(WindowStyle{});
    const WindowHandle handle = window->Handle();
    QWidget& widget = static_cast<QtWindow&>(*window).Widget();
    ASSERT_FALSE(widget.windowFlags() & Qt::WindowStaysOnTopHint);

    EXPECT_EQ(display_.SetWindowPos(handle, nullptr, 0, 0, 0, 0, kFlags), 0) << "only topmost is asked for";
    EXPECT_FALSE(widget.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(display_.SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, kFlags), 1);
    EXPECT_TRUE(widget.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(widget.testAttribute(Qt::WA_ShowWithoutActivating));

    window.reset();
    EXPECT_EQ(display_.SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, kFlags), 0) << "the window is gone";
    EXPECT_EQ(display_.SendMessageA(handle, WM_NCLBUTTONDOWN, HTCAPTION, 0), 0);
}

}  // namespace
}  // namespace kalupa

int main(int argc, char** argv) {
    // The widgets are drawn off the screen, with or without a display around.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kalupa::testing::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    kalupa::QtToolkit qt(argc, argv, kalupa::testing::FactsForTheTests());
    kalupa::toolkit = &qt;
    return RUN_ALL_TESTS();
}
