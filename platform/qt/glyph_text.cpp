#include "platform/qt/glyph_text.h"

#include <QGlyphRun>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace kalupa {
namespace {

// The characters of the percentages and kilobyte texts: digits, group and
// decimal separators, "%" and "KB". No pair of them is kerned, so their
// advances add up to the text's width. ("FULL" is not among them: "F" is
// kerned before a comma; that rare text goes through the painter.)
constexpr std::string_view kCharacters = "0123456789,.%KB";

// x × a / 255 on each byte of a pixel, rounded as Qt's painter rounds it.
inline quint32 ByteMultiply(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// An opaque colour laid over a pixel at a glyph's coverage of it.
inline void Blend(quint32& pixel, quint32 color, quint32 coverage) {
    if (coverage == 255) {
        pixel = color;
        return;
    }
    const quint32 ink = ByteMultiply(color, coverage);
    pixel = ink + ByteMultiply(pixel, qAlpha(~ink));
}

}  // namespace

GlyphText::GlyphText(const QFont& font)
    : font_(font), rawFont_(QRawFont::fromFont(font)), validFont_(rawFont_.isValid()) {}

bool GlyphText::GlyphFor(char character, Glyph& glyph, bool mayRender) {
    if (kCharacters.find(character) == std::string_view::npos) return false;
    Glyph& known = glyphs_[static_cast<unsigned char>(character) - 32];
    if (known.index == 0) {
        if (!mayRender) return false;
        QList<quint32> indexes = rawFont_.glyphIndexesForString(QString(QChar::fromLatin1(character)));
        if (indexes.size() != 1 || indexes[0] == 0) return false;
        QList<QPointF> advances = rawFont_.advancesForGlyphIndexes(indexes);
        if (advances.size() != 1) return false;
        known = {indexes[0], advances[0].x()};
    }
    glyph = known;
    return true;
}

const GlyphText::Stamp* GlyphText::StampFor(const QImage& frame, const QRect& box, quint32 index, qreal penX,
                                            qreal scale, bool mayRender) {
    auto found = stamps_.find({index, penX, scale});
    if (found != stamps_.end()) return &found->second;
    if (!mayRender) return nullptr;
    // Qt draws the one glyph white on black at the same place and scale; each
    // pixel's red is the glyph's coverage of it.
    if (scratch_.size() != frame.size() || scratch_.devicePixelRatio() != frame.devicePixelRatio()) {
        scratch_ = QImage(frame.size(), QImage::Format_RGB32);
        scratch_.setDevicePixelRatio(frame.devicePixelRatio());
    }
    scratch_.fill(Qt::black);
    {
        QPainter painter(&scratch_);
        painter.setClipRect(box);
        painter.translate(box.left(), box.top());
        painter.scale(scale, 1.0);
        painter.setPen(Qt::white);
        QGlyphRun run;
        run.setRawFont(rawFont_);
        run.setGlyphIndexes({index});
        run.setPositions({QPointF(0, 0)});
        painter.drawGlyphRun(QPointF(penX, rawFont_.ascent()), run);
    }
    const qreal ratio = frame.devicePixelRatio();
    const QRect device =
        QRect(box.topLeft() * ratio, box.size() * ratio).intersected(scratch_.rect());
    QRect inked;
    for (int y = device.top(); y <= device.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
        for (int x = device.left(); x <= device.right(); ++x)
            if (row[x] & 0xFFFFFF) inked |= QRect(x, y, 1, 1);
    }
    Stamp stamp;
    stamp.rect = inked;
    for (int y = inked.top(); y <= inked.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
        for (int x = inked.left(); x <= inked.right(); ++x) {
            stamp.coverage.push_back(static_cast<std::uint8_t>(qRed(row[x])));
            // Coloured fringes are subpixel text, which blends per channel.
            if (qRed(row[x]) != qGreen(row[x]) || qGreen(row[x]) != qBlue(row[x])) stamp.gray = false;
        }
    }
    return &stamps_.emplace(StampKey{index, penX, scale}, std::move(stamp)).first->second;
}

bool GlyphText::Lay(const QImage& frame, const QRect& box, bool alignRight, std::string_view text,
                    bool mayRender) {
    laid_.valid = false;
    const qreal ratio = frame.devicePixelRatio();
    if (frame.format() != QImage::Format_RGB32 || ratio != std::floor(ratio) || text.size() > kLongest ||
        !validFont_)
        return false;
    std::array<Glyph, kLongest> glyphs;
    qreal naturalWidth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!GlyphFor(text[i], glyphs[i], mayRender)) return false;
        naturalWidth += glyphs[i].advance;
    }
    if (ratio != stampRatio_ || box != stampBox_) {
        if (!mayRender) return false;
        stamps_.clear();
        placed_ = {};
        shown_.valid = false;
        stampRatio_ = ratio;
        stampBox_ = box;
    }
    // The painter's placement: at the top, from the right or the left edge;
    // a text wider than the box is laid out at its own width from the box's
    // left and squeezed into it.
    const int textWidth = qRound(naturalWidth);
    qreal scale = 1.0;
    qreal penX = alignRight ? box.width() - naturalWidth : 0.0;
    if (textWidth > box.width()) {
        scale = static_cast<qreal>(box.width()) / textWidth;
        penX = alignRight ? textWidth - naturalWidth : 0.0;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const StampKey key{glyphs[i].index, penX, scale};
        Placed& placed = placed_[i];
        if (!placed.stamp || placed.key != key) {
            const Stamp* stamp = StampFor(frame, box, glyphs[i].index, penX, scale, mayRender);
            if (!stamp) return false;
            placed = {key, stamp};
        }
        if (!placed.stamp->gray) return false;
        laid_.stamps[i] = placed.stamp;
        penX += glyphs[i].advance;
    }
    laid_.count = text.size();
    laid_.valid = true;
    return true;
}

QRect GlyphText::Changed() const {
    const qreal ratio = stampRatio_;
    const QRect wholeBox(stampBox_.topLeft() * static_cast<int>(ratio), stampBox_.size() * static_cast<int>(ratio));
    if (!laid_.valid || !shown_.valid) return wholeBox;
    // A glyph ends where its stamp ends, so a place whose stamp is the same
    // shows the same pixels: only the others, old and new, are drawn again.
    QRect changed;
    for (std::size_t i = 0; i < std::max(laid_.count, shown_.count); ++i) {
        const Stamp* now = i < laid_.count ? laid_.stamps[i] : nullptr;
        const Stamp* before = i < shown_.count ? shown_.stamps[i] : nullptr;
        if (now == before) continue;
        if (now) changed |= now->rect;
        if (before) changed |= before->rect;
    }
    return changed;
}

void GlyphText::DrawLaid(QImage& frame, QRgb color, const QRect& clip) {
    if (!laid_.valid) return;
    const quint32 ink = color | 0xFF000000;
    uchar* const pixels = frame.bits();
    const qsizetype stride = frame.bytesPerLine();
    for (std::size_t i = 0; i < laid_.count; ++i) {
        const Stamp& stamp = *laid_.stamps[i];
        const QRect part = stamp.rect & clip;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* row = reinterpret_cast<quint32*>(pixels + y * stride);
            const std::uint8_t* coverage = stamp.coverage.data() +
                                           static_cast<std::ptrdiff_t>(y - stamp.rect.top()) * stamp.rect.width() +
                                           (part.left() - stamp.rect.left());
            for (int x = part.left(); x <= part.right(); ++x, ++coverage)
                if (*coverage != 0) Blend(row[x], ink, *coverage);
        }
    }
    shown_ = laid_;
}

bool GlyphText::Draw(QImage& frame, const QRect& box, bool alignRight, std::string_view text, QRgb color,
                     bool mayRender) {
    if (text.empty() || !Lay(frame, box, alignRight, text, mayRender)) return false;
    const qreal ratio = frame.devicePixelRatio();
    DrawLaid(frame, color, QRect(box.topLeft() * static_cast<int>(ratio), box.size() * static_cast<int>(ratio)));
    // Nothing says what the frame held before; the next Changed is the whole box.
    shown_.valid = false;
    return true;
}

}  // namespace kalupa
