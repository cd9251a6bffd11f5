#pragma once

#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/window_toolkit.h"

namespace kalupa {

class QtToolkit;
class QtWindow;

// Labels and bars are not widgets of their own: the window's surface paints
// them, so a tick that changes one text repaints only that text's box.
class QtLabel final : public Label {
public:
    QtLabel(QWidget& surface, int index, const LabelStyle& style);
    void SetCaption(std::string_view caption) override;
    std::string Caption() const override { return caption_; }
    void SetForeColor(Color color) override;
    Color ForeColor() const override { return foreColor_; }

    void Paint(class QPainter& painter) const;
    const PixelRect& Box() const { return style_.box; }
    int Index() const { return index_; }

private:
    QWidget& surface_;
    int index_;
    LabelStyle style_;
    std::string caption_;
    QString text_;
    Color foreColor_;
    QFont font_;
};

class QtShape final : public Shape {
public:
    QtShape(QWidget& surface, const ShapeStyle& style);
    int Width() const override { return width_; }
    void SetWidth(int width) override;

    void Paint(class QPainter& painter) const;

private:
    QWidget& surface_;
    ShapeStyle style_;
    int width_;
};

// The widget behind a toolkit window: it paints the background colour, the
// picture, the bars and the texts, in that order, and hands mouse events to
// the text under the pointer or else to the window.
class WindowSurface final : public QWidget {
public:
    WindowSurface(QtWindow& owner, Qt::WindowFlags flags);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QtLabel* LabelAt(QPoint position) const;

    QtWindow& owner_;
};

class QtWindow final : public Window {
public:
    QtWindow(QtToolkit& toolkit, const WindowStyle& style);
    ~QtWindow() override;

    void Show() override;
    void ShowModal(Window& owner) override;
    void Hide() override;
    void Unload() override;
    bool Loaded() const override { return loaded_; }
    bool Visible() const override;
    void SetFocus() override;
    void Move(double left, double top) override;
    void Move(double left, double top, double width, double height) override;
    float Left() const override;
    float Top() const override;
    WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(this); }
    bool SetPicture(const std::string& path) override;
    void PopupMenu(Menu& menu) override;
    Label& AddLabel(int index, const LabelStyle& style) override;
    Shape& AddShape(int index, const ShapeStyle& style) override;
    Button& AddButton(const ButtonStyle& style) override;
    Timer& AddTimer(int intervalMilliseconds) override;
    FileList& AddFileList(const std::string& patterns) override;
    Menu& AddMenu(std::string_view caption) override;

    // The toolkit window behind a handle given out by Handle().
    static QtWindow* FromHandle(WindowHandle handle) { return reinterpret_cast<QtWindow*>(handle); }
    QWidget& Widget() { return *surface_; }
    QtToolkit& Toolkit() { return toolkit_; }

    // Moves the window with the pointer while the left button stays down: the
    // window manager runs the move once the pointer starts to travel, or the
    // window follows the pointer itself where no window manager takes it.
    // Starting only on travel keeps a click, and a double-click, a click.
    void BeginMove(QPoint globalPointer);
    // No further timer events once the program ends.
    void StopTimers();

private:
    friend class WindowSurface;

    void PaintContents(QPainter& painter);
    void EnsureCreated();
    // Before each showing: no taskbar button, no place in pagers.
    void KeepOffTaskbar();
    // The window's top-left in logical pixels of the screen.
    QPoint Position() const;

    QtToolkit& toolkit_;
    WindowStyle style_;
    std::unique_ptr<WindowSurface> surface_;
    bool loaded_ = true;
    QImage picture_;
    std::vector<std::unique_ptr<QtShape>> shapes_;
    std::vector<std::unique_ptr<QtLabel>> labels_;
    std::vector<std::unique_ptr<Button>> buttons_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<FileList>> fileLists_;
    std::vector<std::unique_ptr<Menu>> menus_;
    QPointer<QEventLoop> modalLoop_;
    enum class MoveState { None, Armed, Following };
    MoveState moveState_ = MoveState::None;
    QPoint moveStart_;
    QPoint moveOffset_;
};

}  // namespace kalupa
