#pragma once

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/handler_lock.h"
#include "platform/qt/stoppable_timer.h"
#include "platform/window_toolkit.h"

namespace kalupa {

// Colours are 0x00BBGGRR.
inline QColor ToQColor(Color color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The same colour as an opaque pixel, without a trip into Qt.
inline QRgb ToQRgb(Color color) { return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

inline QRect ToQRect(const PixelRect& box) { return QRect(box.left, box.top, box.width, box.height); }

// The font of a control in logical pixels: points at 96 dots per inch, so
// the layout is the same whatever the display reports.
QFont ToQFont(const Font& font);

class QtButton final : public Button {
public:
    QtButton(QWidget& parent, const ButtonStyle& style);

private:
    QPushButton button_;
};

class QtTimer final : public StoppableTimer {
public:
    // Fires while loaded() says its window is loaded.
    QtTimer(int intervalMilliseconds, std::function<bool()> loaded);
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<bool()> loaded_;
};

class QtMenuItem final : public MenuItem {
public:
    explicit QtMenuItem(QMenu& menu, std::string_view caption);
    void SetCaption(std::string_view caption) override;
    QAction* Action() const { return action_; }

private:
    QAction* action_;
};

class QtMenu final : public Menu {
public:
    explicit QtMenu(std::string_view caption);
    MenuItem& AddItem(std::string_view caption) override;
    // Shows the menu at the pointer; runs the chosen item's click after the
    // menu has closed, with the handler lock held again.
    void Popup(HandlerLock& lock);
    QMenu& Widget() { return menu_; }

private:
    QMenu menu_;
    std::vector<std::unique_ptr<QtMenuItem>> items_;
};

}  // namespace kalupa
