#pragma once

#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QRect>
#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/hot.h"
#include "platform/qt/frame_pixels.h"

namespace kalupa {

// The characters of the percentages and kilobyte texts: digits, group and
// decimal separators, "%" and "KB". The labels' font is not kerned (ToQFont),
// so their advances add up to the text's width. ("FULL" is not among them;
// that rare text goes through the painter.)
inline constexpr std::string_view kValueCharacters = "0123456789,.%KB";
inline constexpr std::size_t kValueCharacterCount = kValueCharacters.size();

namespace value_characters {

// Which characters are value characters, and where each is in
// kValueCharacters, looked up without a search (only theirs are looked up).
inline constexpr std::array<bool, 128> kIsValue = [] {
    std::array<bool, 128> table{};
    for (char character : kValueCharacters) table[static_cast<unsigned char>(character)] = true;
    return table;
}();
inline constexpr std::array<std::uint8_t, 128> kIndexes = [] {
    std::array<std::uint8_t, 128> indexes{};
    for (std::size_t i = 0; i < kValueCharacters.size(); ++i)
        indexes[static_cast<unsigned char>(kValueCharacters[i])] = static_cast<std::uint8_t>(i);
    return indexes;
}();

}  // namespace value_characters

// Where a value character is in kValueCharacters.
inline std::size_t ValueCharacterIndex(char character) {
    return value_characters::kIndexes[static_cast<unsigned char>(character)];
}

// A character's glyph in the font and how far it moves the pen.
struct Glyph {
    quint32 index = 0;
    qreal advance = 0;
};

// A glyph Qt rendered at one place: the device columns it inks, first to
// last (none when last < first), and its coverage of each pixel of its ink's
// box. Grey coverage blends the one way Qt's painter blends it (see
// glyph_drawing.h); subpixel coverage is left to Qt (see ColumnCache).
struct RenderedGlyph {
    int first = 0;
    int last = -1;
    QRect rect;
    std::vector<std::uint8_t> coverage;
    bool gray = true;
    // Whether the glyph inks pixels outside the background too.
    bool spills = false;
    // A grey glyph blended over the background numbered overBackgroundNumber,
    // in overBackgroundInk, alone, over its rect: what its columns show where
    // no other glyph reaches them. Its room is made as the glyph is rendered;
    // it is drawn the first time it is needed (none is drawn over background 0).
    mutable std::vector<quint32> overBackground;
    mutable std::uint64_t overBackgroundNumber = 0;
    mutable quint32 overBackgroundInk = 0;
};

// A rendered glyph's glyph index, pen position and horizontal scale.
using RenderedGlyphKey = std::tuple<quint32, qreal, qreal>;

struct RenderedGlyphHash {
    KALUPA_HOT std::size_t operator()(const RenderedGlyphKey& key) const {
        const auto& [index, penX, scale] = key;
        std::size_t hash = std::hash<quint32>{}(index);
        hash = hash * 1000003 ^ std::hash<qreal>{}(penX);
        return hash * 1000003 ^ std::hash<qreal>{}(scale);
    }
};

// The glyphs of the value characters in a font, and the glyphs Qt rendered
// of them at each place, for one box at one scale.
class GlyphCache {
public:
    explicit GlyphCache(const QFont& font);

    bool ValidFont() const { return validFont_; }
    const QRawFont& RawFont() const { return rawFont_; }

    // The known glyph of a value character; null where there is none, or,
    // unless mayRender, where it is not known yet.
    // (Put in its callers, at each character of a text.)
    [[gnu::always_inline]] const Glyph* GlyphFor(char character, bool mayRender) {
        const auto code = static_cast<unsigned char>(character);
        if (code >= value_characters::kIsValue.size() || !value_characters::kIsValue[code]) return nullptr;
        Glyph& known = glyphs_[value_characters::kIndexes[code]];
        return known.index != 0 ? &known : LearnGlyphFor(known, character, mayRender);
    }
    // The glyph of a value character already known.
    const Glyph& KnownGlyph(char character) const { return glyphs_[ValueCharacterIndex(character)]; }

    // The glyph rendered at a place, cut at the background's rect; null where
    // it is not rendered yet and, unless mayRender, may not be.
    const RenderedGlyph* RenderedGlyphFor(const FramePixels& frame, const QRect& box, const QRect& background,
                                          const RenderedGlyphKey& key, bool mayRender) {
        auto found = rendered_.find(key);
        if (found != rendered_.end()) return &found->second;
        if (!mayRender) return nullptr;
        return Render(frame, box, background, key);
    }
    // Whether the rendered glyphs are for this box at this scale.
    bool RendersFor(qreal ratio, const QRect& box) const { return ratio == renderedRatio_ && box == renderedBox_; }
    void RenderFor(qreal ratio, const QRect& box) {
        renderedRatio_ = ratio;
        renderedBox_ = box;
    }
    // Forgets every rendered glyph, and with ForgetScale the scale they were for.
    KALUPA_COLD void Forget() { rendered_.clear(); }
    void ForgetScale() { renderedRatio_ = 0; }

    // A scratch picture the frame's size and ratio, made for one drawing by
    // Qt and let go after it (it is the frame's size, and the drawings are few).
    static QImage Scratch(const FramePixels& frame);

private:
    // Learns a character's glyph into known, where mayRender.
    KALUPA_COLD const Glyph* LearnGlyphFor(Glyph& known, char character, bool mayRender);
    // Asks the font for a character's glyph; index 0 where it has none.
    KALUPA_COLD Glyph LearnGlyph(char character) const;
    // Has Qt draw a glyph at its place and keeps its coverage.
    KALUPA_COLD const RenderedGlyph* Render(const FramePixels& frame, const QRect& box, const QRect& background,
                                            const RenderedGlyphKey& key);

    QRawFont rawFont_;
    bool validFont_;
    qreal renderedRatio_ = 0;
    QRect renderedBox_;
    // By the character's place in kValueCharacters; index 0 where there is
    // none yet.
    std::array<Glyph, kValueCharacterCount> glyphs_{};
    // (A tick that changes a digit looks its rendered glyph up here: one
    // bucket, not a walk down a tree.)
    std::unordered_map<RenderedGlyphKey, RenderedGlyph, RenderedGlyphHash> rendered_;
};

}  // namespace kalupa
