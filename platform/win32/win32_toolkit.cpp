#include "platform/win32/win32_toolkit.h"

#include <algorithm>
#include <clocale>
#include <cstring>

#include "platform/toolkit/monitor_twips.h"
#include "platform/win32/dpi.h"
#include "platform/win32/win32_window.h"
#include "platform/windows/folder_file_list.h"
#include "platform/windows/monitor_list.h"
#include "platform/windows/utf16_text.h"

namespace kalupa {

std::string FolderOfProgram(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    std::string folder = path.substr(0, slash);
    if (folder.size() == 2 && folder[1] == ':') folder += '/';
    return folder;
}

std::string NotSavedText(UnsavedSetting what, const std::string& settingsPath) {
    std::string file = settingsPath;
    std::replace(file.begin(), file.end(), '/', '\\');
    return std::string(what == UnsavedSetting::Position ? "ウィンドウの位置を保存できませんでした。"
                                                        : "壁紙を保存できませんでした。") +
           "\n\n" + file + " に書き込めません。";
}

namespace {

// The digit-group separator of the memory text is the user's, through the C
// library. Its texts are in the ANSI code page, not UTF-8, so a locale whose
// separators are not ASCII (a no-break space) keeps the C locale's numbers.
void UseTheUsersNumberFormat() {
    std::setlocale(LC_ALL, "");
    const std::lconv* numbers = std::localeconv();
    auto ascii = [](const char* text) {
        return std::all_of(text, text + std::strlen(text), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    if (!ascii(numbers->thousands_sep) || !ascii(numbers->decimal_point)) std::setlocale(LC_NUMERIC, "C");
}

}  // namespace

Win32Toolkit::Win32Toolkit(ProgramFacts facts) : WindowToolkit(std::move(facts)) {
    UseTheUsersNumberFormat();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Double-clicks arrive as messages of their own only for classes that ask.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = Win32Window::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
}

Win32Toolkit::~Win32Toolkit() = default;

std::unique_ptr<Window> Win32Toolkit::CreateWindow(const WindowStyle& style) {
    return std::make_unique<Win32Window>(*this, style);
}

int Win32Toolkit::MsgBox(std::string_view text, int style, std::string_view title) {
    // The box is modal to the window the question came from, and stays above
    // the gauge, which stays above everything else.
    return MessageBoxW(GetActiveWindow(), Utf16FromUtf8(text).c_str(), Utf16FromUtf8(title).c_str(),
                       static_cast<UINT>(style) | MB_TOPMOST | MB_SETFOREGROUND);
}

void Win32Toolkit::TellNotSaved(UnsavedSetting what, const std::string& settingsPath) {
    MessageBoxW(nullptr, Utf16FromUtf8(NotSavedText(what, settingsPath)).c_str(), L"Kalupa",
                MB_ICONWARNING | MB_OK | MB_TASKMODAL | MB_TOPMOST);
}

std::string Win32Toolkit::AppPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return "";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return FolderOfProgram(Utf8FromUtf16(path));
}

bool Win32Toolkit::PrevInstance() {
    if (!mutex_) mutex_ = std::make_unique<InstanceMutex>(AppPath());
    return mutex_->HeldElsewhere();
}

double Win32Toolkit::PositionScale() const { return SystemDpi() / 96.0; }

std::vector<MonitorArea> Win32Toolkit::Monitors() {
    const double scale = PositionScale();
    std::vector<MonitorArea> areas;
    for (const MonitorInfo& monitor : ListMonitors()) {
        const Rect& area = monitor.rcMonitor;
        areas.push_back(MonitorInTwips({area.left, area.top, area.right - area.left, area.bottom - area.top},
                                       (monitor.dwFlags & MONITORINFOF_PRIMARY) != 0, scale));
    }
    return areas;
}

std::string Win32Toolkit::Dir(const std::string& path) { return OrdinaryFileName(path); }

void Win32Toolkit::End() {
    if (!windows_.MarkEnded()) return;
    for (Win32Window* window : windows_.Windows()) {
        window->StopTimers();
        ShowWindow(window->Hwnd(), SW_HIDE);
    }
    PostQuitMessage(0);
}

int Win32Toolkit::Run() {
    if (Ended()) return 0;
    RunMessagesUntil([] { return false; }, nullptr);
    return 0;
}

void Win32Toolkit::RunMessagesUntil(const std::function<bool()>& done, HWND dialog) {
    MSG message;
    while (!Ended() && !done()) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            // The end of the program reached a nested loop: the outer one
            // sees it too.
            PostQuitMessage(0);
            return;
        }
        if (dialog && IsDialogMessageW(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32Toolkit::EndIfNoWindowIsLoaded() {
    if (!windows_.AnyLoaded()) End();
}

void Win32Toolkit::UnloadAll() { windows_.UnloadAll(); }

}  // namespace kalupa
