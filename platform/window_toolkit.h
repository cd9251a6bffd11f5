#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gauge_services.h"
#include "platform/units.h"

namespace kalupa {

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A layout box given in twips, in the window's pixels.
constexpr PixelRect PixelsFromTwips(int left, int top, int width, int height) {
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

// A monitor's area in twips, in the coordinates windows are moved in.
struct MonitorArea {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool primary = false;
};

enum class Alignment { Left, Right };

struct Font {
    std::string name = "Arial";
    double points = 8.25;
    bool bold = false;
};

// Mouse buttons as the handlers see them.
inline constexpr std::int16_t kButtonLeft = 1;
inline constexpr std::int16_t kButtonRight = 2;
inline constexpr std::int16_t kButtonMiddle = 4;

inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

struct MouseEvent {
    std::int16_t button = 0;
    std::int16_t shift = 0;
    float x = 0;
    float y = 0;
};

// A text on a window. Controls of one kind form arrays; a control's index is
// passed to its events.
class Label {
public:
    virtual ~Label() = default;
    virtual void SetCaption(std::string_view caption) = 0;
    virtual void SetForeColor(Color color) = 0;

    std::function<void(int index)> OnDblClick;
    std::function<void(int index, const MouseEvent& event)> OnMouseDown;
};

struct LabelStyle {
    PixelRect box;
    std::string caption;
    Color foreColor = 0;
    Alignment alignment = Alignment::Left;
    Font font;
    bool transparent = true;
};

// A filled rectangle; it has no events, a press on it is a press on its window.
class Shape {
public:
    virtual ~Shape() = default;
    virtual int Width() const = 0;
    virtual void SetWidth(int width) = 0;
};

struct ShapeStyle {
    PixelRect box;
    Color fillColor = 0;
    Color borderColor = 0;
    bool solidFill = true;
};

class Button {
public:
    virtual ~Button() = default;
    std::function<void()> OnClick;
};

struct ButtonStyle {
    PixelRect box;
    std::string caption;
    Font font;
};

// A list of the ordinary files of one folder whose names match any of the
// patterns it was made with ("*.bmp;*.jpg"), ignoring case, sorted by name
// ignoring case. It is never shown.
class FileList {
public:
    virtual ~FileList() = default;
    virtual void SetPath(const std::string& folder) = 0;
    // Reads the folder again.
    virtual void Refresh() = 0;
    virtual int ListCount() const = 0;
    // The file name without its folder; "" outside 0 to ListCount() - 1.
    virtual std::string List(int index) const = 0;
};

// Fires at the interval it was made with, from the start, for as long as its
// window is loaded; it keeps firing while the window is hidden.
class Timer {
public:
    virtual ~Timer() = default;
    std::function<void()> OnTimer;
};

class MenuItem {
public:
    virtual ~MenuItem() = default;
    // "&" marks the access key; "-" is a separator.
    virtual void SetCaption(std::string_view caption) = 0;
    std::function<void()> OnClick;
};

// A menu that is never shown in a menu bar, only as a popup.
class Menu {
public:
    virtual ~Menu() = default;
    virtual MenuItem& AddItem(std::string_view caption) = 0;
};

enum class BorderStyle { None, FixedToolWindow };

struct WindowStyle {
    std::string caption;
    BorderStyle border = BorderStyle::None;
    bool controlBox = false;
    bool showInTaskbar = false;
    Color backColor = 0x00FFFFFF;
    // Client area in twips; 0 leaves the size to a later Move.
    int clientWidthTwips = 0;
    int clientHeightTwips = 0;
    bool centerOnOwner = false;
};

class Window {
public:
    virtual ~Window() = default;

    virtual void Show() = 0;
    // Shows the window modally over owner and returns once it is unloaded.
    // Other windows' timers keep running meanwhile.
    virtual void ShowModal(Window& owner) = 0;
    virtual void Hide() = 0;
    // Raises OnUnload and takes the window off the screen. Unloading a window
    // that is not loaded does nothing.
    virtual void Unload() = 0;
    virtual bool Loaded() const = 0;
    virtual bool Visible() const = 0;
    virtual void SetFocus() = 0;

    // Twips; positions beyond what a window can hold are clamped, never wrapped.
    virtual void Move(double left, double top) = 0;
    virtual void Move(double left, double top, double width, double height) = 0;
    virtual float Left() const = 0;
    virtual float Top() const = 0;

    virtual WindowHandle Handle() = 0;

    // Loads the picture file (BMP, JPEG, GIF) as the window's background, drawn
    // at the top-left at its own size. Returns false and keeps the old picture
    // when the file cannot be loaded as a picture.
    virtual bool SetPicture(const std::string& path) = 0;

    // Shows the menu at the pointer and returns after the choice; the chosen
    // item's OnClick runs before it returns.
    virtual void PopupMenu(Menu& menu) = 0;

    virtual Label& AddLabel(int index, const LabelStyle& style) = 0;
    virtual Shape& AddShape(int index, const ShapeStyle& style) = 0;
    virtual Button& AddButton(const ButtonStyle& style) = 0;
    virtual Timer& AddTimer(int intervalMilliseconds) = 0;
    virtual FileList& AddFileList(const std::string& patterns) = 0;
    virtual Menu& AddMenu(std::string_view caption) = 0;

    std::function<void()> OnUnload;
    // The session is saved and goes on (a session manager's checkpoint, or an
    // end of the session that may yet be cancelled): the window keeps now
    // what its Unload would keep, and stays as it is.
    std::function<void()> OnSessionSave;
    std::function<void()> OnDblClick;
    std::function<void(const MouseEvent& event)> OnMouseDown;
    // The monitors changed: one came or went, or a monitor's size or place.
    std::function<void()> OnDisplayChange;
};

// Message-box styles and answers.
inline constexpr int vbYesNo = 4;
inline constexpr int vbInformation = 64;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// What a save that did not reach the settings file would have kept.
enum class UnsavedSetting { Position, Skin };

// What the program knows of itself from its build, handed to the toolkit by
// whoever makes it.
struct ProgramFacts {
    int versionMajor = 0;
    int versionMinor = 0;
    // The whole version, "1.4.0.1".
    std::string versionText;
    // One line naming the compiler and toolkit the program was built with.
    std::string buildNote;
};

class WindowToolkit {
public:
    explicit WindowToolkit(ProgramFacts facts) : facts_(std::move(facts)) {}
    virtual ~WindowToolkit() = default;

    virtual std::unique_ptr<Window> CreateWindow(const WindowStyle& style) = 0;

    virtual int MsgBox(std::string_view text, int style, std::string_view title) = 0;

    // Tells the user, once for each save that did not reach the settings file
    // at settingsPath (a folder the user may not write, a full disk, a file
    // the writer will not rewrite), what was lost, in the way of this system:
    // the gauge itself has no place to say it. It must not hold up the save's
    // caller longer than the system's way of telling makes it.
    virtual void TellNotSaved(UnsavedSetting what, const std::string& settingsPath) = 0;

    // The program's folder, without a trailing "/" except at the root.
    virtual std::string AppPath() = 0;
    // True when another copy of the program runs from the same folder for the
    // same user.
    virtual bool PrevInstance() = 0;
    int VersionMajor() const { return facts_.versionMajor; }
    int VersionMinor() const { return facts_.versionMinor; }
    const std::string& VersionText() const { return facts_.versionText; }
    const std::string& BuildNote() const { return facts_.buildNote; }

    // Every monitor, the primary one flagged; none where the toolkit knows of none.
    virtual std::vector<MonitorArea> Monitors() = 0;

    // The name, without its folder, of the ordinary file at path, or "": the
    // path is tested, not searched for, so a wildcard in it matches nothing.
    virtual std::string Dir(const std::string& path) = 0;

    // Stops the program at once: no further events are delivered.
    virtual void End() = 0;

private:
    ProgramFacts facts_;
};

}  // namespace kalupa
