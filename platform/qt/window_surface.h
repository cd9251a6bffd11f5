#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kalupa {

class QtLabel;
class QtWindow;

// The widget behind a toolkit window: it shows the window's frame (the
// background colour, the picture, the bars and the texts, in that order) and
// hands mouse events to the text under the pointer or else to the window.
class WindowSurface final : public QWidget {
public:
    WindowSurface(QtWindow& owner, Qt::WindowFlags flags);
    // Watches the native window behind the surface, whichever it is now, for exposes.
    void WatchNativeWindow();

    QPaintEngine* paintEngine() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QtLabel* LabelAt(QPoint position) const;

    QtWindow& owner_;
    QPointer<QWindow> watchedWindow_;
};

}  // namespace kalupa
