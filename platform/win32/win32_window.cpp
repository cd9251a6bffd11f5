#include "platform/win32/win32_window.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "platform/file_list/matching_file_list.h"
#include "platform/toolkit/window_twips.h"
#include "platform/win32/dpi.h"
#include "platform/win32/picture_file.h"
#include "platform/windows/folder_file_list.h"
#include "platform/win32/win32_toolkit.h"
#include "platform/windows/monitor_list.h"
#include "platform/windows/utf16_text.h"

namespace kalupa {
namespace {

// Under Wine a screen resized from the X side (xrandr) sends no
// WM_DISPLAYCHANGE: the monitors are looked at once a second besides, on a
// timer of the system's apart from the ticks.
constexpr UINT_PTR kMonitorCheckTimer = 1;
constexpr UINT kMonitorCheckMilliseconds = 1000;

DWORD StyleOf(const WindowStyle& style) {
    // A minimise box, which neither a borderless window nor a tool window's
    // title bar shows: under Wine an X window manager's minimise reaches a
    // window as a minimise command only where it has one (see WM_SYSCOMMAND).
    if (style.border == BorderStyle::None) return WS_POPUP | WS_MINIMIZEBOX;
    return WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX | (style.controlBox ? WS_SYSMENU : 0);
}

DWORD ExStyleOf(const WindowStyle& style) {
    // A tool window gets no taskbar button, and a small title bar where it has one.
    return style.showInTaskbar && style.border == BorderStyle::None ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
}

std::int16_t ShiftOf(WPARAM keys) {
    std::int16_t shift = 0;
    if (keys & MK_SHIFT) shift |= kShiftMask;
    if (keys & MK_CONTROL) shift |= kCtrlMask;
    if (GetKeyState(VK_MENU) < 0) shift |= kAltMask;
    return shift;
}

// Whether the program's own window is in the foreground: only then may it
// take the keyboard, as a program in the background cannot on Windows (Wine
// lets any program take it, so the rule is kept here).
bool ProgramHasForeground() {
    HWND foreground = GetForegroundWindow();
    DWORD process = 0;
    return foreground && GetWindowThreadProcessId(foreground, &process) && process == GetCurrentProcessId();
}

}  // namespace

Win32Window::Win32Window(Win32Toolkit& toolkit, const WindowStyle& style)
    : toolkit_(toolkit), style_(style), background_(CreateSolidBrush(ColorOf(style.backColor))) {
    CreateWindowExW(ExStyleOf(style), Win32Toolkit::kWindowClass, Utf16FromUtf8(style.caption).c_str(), StyleOf(style),
                    0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    scale_ = WindowDpi(window_) / 96.0;
    if (style.clientWidthTwips > 0 && style.clientHeightTwips > 0)
        ResizeClient(style.clientWidthTwips / kTwipsPerPixel, style.clientHeightTwips / kTwipsPerPixel);
    knownMonitors_ = ListMonitors();
    SetTimer(window_, kMonitorCheckTimer, kMonitorCheckMilliseconds, nullptr);
    toolkit_.Register(this);
}

Win32Window::~Win32Window() {
    toolkit_.Unregister(this);
    // The timers' threads end before the window their ticks go to.
    controls_.DropTimers();
    if (modal_ && owner_) EnableWindow(owner_, TRUE);
    if (window_) DestroyWindow(window_);
    if (backDc_) {
        SelectObject(backDc_, backPrevious_);
        DeleteObject(backBitmap_);
        DeleteDC(backDc_);
    }
    DeleteObject(background_);
}

LRESULT CALLBACK Win32Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

LRESULT Win32Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const auto answer = OnDrawingOrInput(message, wParam, lParam)) return *answer;
    if (const auto answer = OnPlacement(message, wParam, lParam)) return *answer;
    if (const auto answer = OnSystemChange(message, wParam, lParam)) return *answer;
    return DefWindowProcW(window_, message, wParam, lParam);
}

std::optional<LRESULT> Win32Window::OnDrawingOrInput(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            PaintToScreen();
            return 0;
        case WM_PRINTCLIENT: {
            RECT client{};
            GetClientRect(window_, &client);
            PaintContents(reinterpret_cast<HDC>(wParam), client.right, client.bottom);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            Press(kButtonLeft, wParam, lParam);
            return 0;
        case WM_LBUTTONDBLCLK:
            DoubleClick(lParam);
            return 0;
        // Only the left button double-clicks; a second press of another
        // button is a press.
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            Press(kButtonRight, wParam, lParam);
            return 0;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            Press(kButtonMiddle, wParam, lParam);
            return 0;
        case kTimerMessage:
            // A timer fires for as long as its window is loaded.
            if (!loaded_) return 0;
            for (auto& timer : controls_.Timers()) {
                if (reinterpret_cast<LPARAM>(timer.get()) == lParam) {
                    timer->Deliver();
                    break;
                }
            }
            return 0;
        case WM_COMMAND:
            if (const auto& buttons = controls_.Buttons();
                LOWORD(wParam) == IDOK && !buttons.empty() && buttons.front()->OnClick)
                buttons.front()->OnClick();
            return 0;
        case WM_CLOSE:
            // The close box, or Alt+F4, unloads the window; the program ends
            // with its last window.
            Unload();
            toolkit_.EndIfNoWindowIsLoaded();
            return 0;
        default:
            return std::nullopt;
    }
}

std::optional<LRESULT> Win32Window::OnPlacement(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            // Neither the system menu, the taskbar nor the keyboard resizes
            // or maximises the window. A minimise goes through, and WM_SIZE
            // brings the window back at once: without a taskbar button a
            // minimised gauge could not be found again. (Under Wine an X
            // window manager's minimise comes as this command, the X window
            // already minimised; refused, the window would stay so, while
            // the program took it for shown.)
            switch (wParam & 0xFFF0) {
                case SC_SIZE:
                case SC_MAXIMIZE:
                    return 0;
                default:
                    return std::nullopt;
            }
        case WM_GETMINMAXINFO:
            if (logicalSize_.cx > 0) {
                // Maximised, the window would stay where and as large as it is.
                auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
                const SIZE outer = OuterSize();
                RECT place{};
                GetWindowRect(window_, &place);
                limits->ptMaxSize = limits->ptMinTrackSize = limits->ptMaxTrackSize = {outer.cx, outer.cy};
                limits->ptMaxPosition = {place.left, place.top};
                return 0;
            }
            return std::nullopt;
        case WM_WINDOWPOSCHANGING:
            // The size is the program's alone, whoever asks for another.
            if (auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
                logicalSize_.cx > 0 && !(position->flags & SWP_NOSIZE)) {
                const SIZE outer = OuterSize();
                position->cx = outer.cx;
                position->cy = outer.cy;
            }
            return std::nullopt;
        case WM_SIZE:
            // Minimised or maximised all the same (ShowWindow from another
            // program), the window comes back as it was.
            if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) ShowWindowAsync(window_, SW_SHOWNOACTIVATE);
            return 0;
        default:
            return std::nullopt;
    }
}

std::optional<LRESULT> Win32Window::OnSystemChange(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // The session ends once this returns: the windows are unloaded
            // now, so that the position is saved.
            if (wParam) {
                toolkit_.UnloadAll();
                toolkit_.End();
            }
            return 0;
        case WM_TIMER:
            if (wParam != kMonitorCheckTimer) return std::nullopt;
            CheckMonitors();
            return 0;
        case WM_DISPLAYCHANGE:
            knownMonitors_ = ListMonitors();
            if (OnDisplayChange) OnDisplayChange();
            return 0;
        case WM_DPICHANGED:
            Rescale(HIWORD(wParam) / 96.0, reinterpret_cast<const RECT*>(lParam));
            return 0;
        default:
            return std::nullopt;
    }
}

void Win32Window::PaintContents(HDC dc, int width, int height) {
    Fill(dc, RECT{0, 0, width, height}, style_.backColor);
    // The picture sits at the top-left at its own size in logical pixels,
    // cut at the window's edges; on a scaled screen each of its pixels
    // becomes a square of device pixels.
    if (picture_) {
        int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 0, static_cast<int>(std::lround(picture_->Width() * scale_)),
                   static_cast<int>(std::lround(picture_->Height() * scale_)), picture_->Dc(), 0, 0, picture_->Width(),
                   picture_->Height(), SRCCOPY);
        SetStretchBltMode(dc, oldMode);
    }
    for (const auto& shape : controls_.Shapes()) shape->Paint(dc, width);
    int oldBackground = SetBkMode(dc, TRANSPARENT);
    for (const auto& label : controls_.Labels()) label->Paint(dc, background_);
    SetBkMode(dc, oldBackground);
}

void Win32Window::PaintToScreen() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client{};
    GetClientRect(window_, &client);
    if (!backDc_ || backSize_.cx != client.right || backSize_.cy != client.bottom) {
        if (backDc_) {
            SelectObject(backDc_, backPrevious_);
            DeleteObject(backBitmap_);
            DeleteDC(backDc_);
        }
        backDc_ = CreateCompatibleDC(dc);
        backBitmap_ = CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
        backPrevious_ = SelectObject(backDc_, backBitmap_);
        backSize_ = {client.right, client.bottom};
    }
    // Only the part that changed is painted and copied.
    const RECT& part = paint.rcPaint;
    int saved = SaveDC(backDc_);
    IntersectClipRect(backDc_, part.left, part.top, part.right, part.bottom);
    PaintContents(backDc_, client.right, client.bottom);
    RestoreDC(backDc_, saved);
    BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, backDc_, part.left, part.top,
           SRCCOPY);
    EndPaint(window_, &paint);
}

POINT Win32Window::LogicalPoint(LPARAM position) const {
    return {static_cast<LONG>(std::floor(GET_X_LPARAM(position) / scale_)),
            static_cast<LONG>(std::floor(GET_Y_LPARAM(position) / scale_))};
}

void Win32Window::Press(std::int16_t button, WPARAM keys, LPARAM position) {
    const POINT point = LogicalPoint(position);
    const std::int16_t shift = ShiftOf(keys);
    const WindowPress press{button, shift, static_cast<double>(point.x), static_cast<double>(point.y)};
    if (controls_.PressText(point.x, point.y, press)) return;
    if (OnMouseDown) OnMouseDown({button, shift, static_cast<float>(point.x), static_cast<float>(point.y)});
}

void Win32Window::DoubleClick(LPARAM position) {
    const POINT point = LogicalPoint(position);
    if (!controls_.DoubleClickText(point.x, point.y) && OnDblClick) OnDblClick();
}

void Win32Window::Rescale(double scale, const RECT* suggested) {
    scale_ = scale;
    for (const auto& label : controls_.Labels()) label->Rescale(scale);
    for (const auto& shape : controls_.Shapes()) shape->Rescale(scale);
    for (const auto& button : controls_.Buttons()) button->Rescale(scale);
    if (suggested) {
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(window_, nullptr, FALSE);
}

SIZE Win32Window::OuterSize() const {
    RECT client{0, 0, static_cast<LONG>(std::lround(logicalSize_.cx * scale_)),
                static_cast<LONG>(std::lround(logicalSize_.cy * scale_))};
    RECT outer = OuterRect(client, StyleOf(style_), ExStyleOf(style_), WindowDpi(window_));
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void Win32Window::ResizeClient(int width, int height) {
    logicalSize_ = {width, height};
    const SIZE outer = OuterSize();
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::Show() {
    loaded_ = true;
    // The first showing is the program's start, where the system decides
    // whether a new program takes the foreground (the program that started
    // it may let it). Later showings take it only from the program itself.
    ShowWindow(window_, !shownBefore_ || ProgramHasForeground() ? SW_SHOW : SW_SHOWNOACTIVATE);
    shownBefore_ = true;
}

void Win32Window::ShowModal(Window& owner) {
    loaded_ = true;
    modal_ = true;
    owner_ = static_cast<Win32Window&>(owner).Hwnd();
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
    if (style_.centerOnOwner) {
        RECT ownerRect{}, own{};
        GetWindowRect(owner_, &ownerRect);
        GetWindowRect(window_, &own);
        int left = (ownerRect.left + ownerRect.right) / 2 - (own.right - own.left) / 2;
        int top = (ownerRect.top + ownerRect.bottom) / 2 - (own.bottom - own.top) / 2;
        SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    toolkit_.RunMessagesUntil([this] { return !loaded_; }, window_);
    if (modal_) EnableWindow(owner_, TRUE);
    modal_ = false;
}

void Win32Window::Hide() { ShowWindow(window_, SW_HIDE); }

void Win32Window::Unload() {
    if (!loaded_) return;
    loaded_ = false;
    if (OnUnload) OnUnload();
    // The owner comes back before this window goes, so that the focus goes
    // to it and not to some other program.
    if (modal_ && owner_) {
        EnableWindow(owner_, TRUE);
        modal_ = false;
    }
    ShowWindow(window_, SW_HIDE);
}

bool Win32Window::Visible() const { return IsWindowVisible(window_); }

void Win32Window::SetFocus() {
    if (!ProgramHasForeground()) {
        // From the background the window only comes above the others.
        SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    SetForegroundWindow(window_);
    ::SetFocus(window_);
}

void Win32Window::Move(double left, double top) {
    // Window positions are in device pixels.
    const double scale = toolkit_.PositionScale();
    SetWindowPos(window_, nullptr, WindowPositionPixels(left, scale, kLargestWindowPosition),
                 WindowPositionPixels(top, scale, kLargestWindowPosition), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::Move(double left, double top, double width, double height) {
    Move(left, top);
    ResizeClient(WindowSizePixels(width), WindowSizePixels(height));
}

float Win32Window::Left() const {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return WindowPositionTwips(rect.left, toolkit_.PositionScale());
}

float Win32Window::Top() const {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return WindowPositionTwips(rect.top, toolkit_.PositionScale());
}

bool Win32Window::SetPicture(const std::string& path) {
    auto picture = LoadPicture(path, logicalSize_.cx, logicalSize_.cy, style_.backColor);
    if (!picture) return false;
    picture_ = std::move(picture);
    InvalidateRect(window_, nullptr, FALSE);
    return true;
}

void Win32Window::PopupMenu(Menu& menu) { static_cast<Win32Menu&>(menu).Popup(window_); }

Label& Win32Window::AddLabel(int index, const LabelStyle& style) {
    return controls_.AddLabel(std::make_unique<Win32Label>(window_, index, style, scale_));
}

Shape& Win32Window::AddShape(int, const ShapeStyle& style) {
    return controls_.AddShape(std::make_unique<Win32Shape>(window_, style, scale_));
}

Button& Win32Window::AddButton(const ButtonStyle& style) {
    return controls_.AddButton(std::make_unique<Win32Button>(window_, style, scale_));
}

Timer& Win32Window::AddTimer(int intervalMilliseconds) {
    return controls_.AddTimer(std::make_unique<Win32Timer>(window_, intervalMilliseconds));
}

FileList& Win32Window::AddFileList(const std::string& patterns) {
    return controls_.AddFileList(std::make_unique<MatchingFileList>(patterns, ListMatchingFiles));
}

Menu& Win32Window::AddMenu(std::string_view caption) {
    return controls_.AddMenu(std::make_unique<Win32Menu>(caption));
}

void Win32Window::CheckMonitors() {
    if (!loaded_ || !OnDisplayChange) return;
    std::vector<MonitorInfo> monitors = ListMonitors();
    if (monitors == knownMonitors_) return;
    knownMonitors_ = std::move(monitors);
    OnDisplayChange();
}

void Win32Window::StopTimers() { controls_.StopTimers(); }

}  // namespace kalupa
