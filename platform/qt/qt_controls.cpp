#include "platform/qt/qt_controls.h"

#include <QCursor>
#include <cmath>
#include <utility>

namespace kalupa {

QFont ToQFont(const Font& font) {
    QFont qfont(QString::fromStdString(font.name));
    // Arial is met by its metric twin where it is not installed.
    qfont.setFamilies({QString::fromStdString(font.name), QStringLiteral("Liberation Sans")});
    qfont.setPixelSize(static_cast<int>(std::lround(font.points * 96.0 / 72.0)));
    qfont.setBold(font.bold);
    qfont.setHintingPreference(QFont::PreferFullHinting);
    // A label's text is laid glyph by glyph at the glyphs' advances, as
    // Windows lays it, and the value texts are drawn from single glyphs at
    // those advances (GlyphText). Liberation Sans 2 (Debian 13) kerns "11",
    // as Arial does, where Liberation Sans 1 (Debian 12) kerns nothing here.
    qfont.setKerning(false);
    return qfont;
}

QtButton::QtButton(QWidget& parent, const ButtonStyle& style)
    : button_(QString::fromStdString(style.caption), &parent) {
    button_.setGeometry(style.box.left, style.box.top, style.box.width, style.box.height);
    button_.setFont(ToQFont(style.font));
    button_.setDefault(true);
    QObject::connect(&button_, &QPushButton::clicked, [this] {
        if (OnClick) OnClick();
    });
}

QtTimer::QtTimer(int intervalMilliseconds, std::function<bool()> loaded) : loaded_(std::move(loaded)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(intervalMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (OnTimer && loaded_()) OnTimer();
    });
    timer_.start();
}

QtMenuItem::QtMenuItem(QMenu& menu, std::string_view caption) : action_(menu.addAction(QString())) {
    SetCaption(caption);
}

void QtMenuItem::SetCaption(std::string_view caption) {
    // "-" is a separator; "&" marks the access key in both notations. A
    // separator has no text: styles draw a separator's text as a section title.
    bool separator = caption == "-";
    action_->setSeparator(separator);
    action_->setText(separator ? QString()
                               : QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

QtMenu::QtMenu(std::string_view caption) {
    menu_.setTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    menu_.setObjectName(QStringLiteral("mnRclc"));
}

MenuItem& QtMenu::AddItem(std::string_view caption) {
    // Each item has its own allocation, so the reference returned stays valid when items_ grows.
    items_.push_back(std::make_unique<QtMenuItem>(menu_, caption));
    return *items_.back();
}

void QtMenu::Popup(HandlerLock& lock) {
    QAction* chosen = menu_.exec(QCursor::pos());
    // The menu's event loop may have let the lock go while it slept, so it is taken again before a
    // handler runs; if already held, nothing changes.
    lock.Hold();
    if (chosen) {
        for (auto& item : items_) {
            if (item->Action() == chosen && item->OnClick) {
                item->OnClick();
                break;
            }
        }
    }
}

}  // namespace kalupa
