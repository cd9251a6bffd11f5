/*
 * Draws a text label straight onto its parent window. A changed caption or colour only marks the
 * label's box for repainting; the drawing happens when the window calls Paint, which uses the
 * normal font if the text fits and DrawCondensed if it does not.
 */
#include "platform/win32/win32_label.h"

#include <algorithm>
#include <cmath>

#include "platform/windows/utf16_text.h"

namespace kalupa {

Win32Label::Win32Label(HWND window, int index, const LabelStyle& style, double scale)
    : window_(window),
      index_(index),
      style_(style),
      caption_(style.caption),
      text_(Utf16FromUtf8(style.caption)),
      foreColor_(style.foreColor),
      scale_(scale),
      font_(std::make_unique<ControlFont>(style.font, scale)) {}

void Win32Label::Invalidate() const {
    RECT box = DeviceRect(style_.box, scale_);
    InvalidateRect(window_, &box, FALSE);
}

void Win32Label::SetCaption(std::string_view caption) {
    // Setting the same caption again costs no repaint. caption_ and text_ hold the same text in
    // two encodings and must change together.
    if (caption == caption_) return;
    caption_.assign(caption);
    text_ = Utf16FromUtf8(caption);
    Invalidate();
}

void Win32Label::SetForeColor(Color color) {
    if (color == foreColor_) return;
    foreColor_ = color;
    Invalidate();
}

void Win32Label::Rescale(double scale) {
    scale_ = scale;
    font_ = std::make_unique<ControlFont>(style_.font, scale);
    // Its height belongs to the old scale, which the width check in DrawCondensed would not
    // notice. No repaint is requested here.
    condensedFont_.reset();
}

// Needs a text that is not empty, a naturalWidth above 0, and the normal font selected in dc,
// since the metrics read first are that font's.
void Win32Label::DrawCondensed(HDC dc, const RECT& box, int naturalWidth) {
    // A text wider than its box is drawn condensed to fit, so that it stays
    // whole and never runs into the caption beside it: in a narrower cut of
    // the font, with each character's advance given so that the text ends
    // exactly at the box's edge.
    int boxWidth = box.right - box.left;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // An average width of 8 in a box of 90 for a text of 120 gives 6. It stays at 1 or more
    // because 0 would ask for the default width.
    int characterWidth = std::max(1, static_cast<int>(metrics.tmAveCharWidth * boxWidth / naturalWidth));
    if (!condensedFont_ || condensedWidth_ != characterWidth) {
        condensedFont_ = std::make_unique<ControlFont>(style_.font, scale_, characterWidth);
        condensedWidth_ = characterWidth;
    }
    HGDIOBJ previousFont = SelectObject(dc, condensedFont_->Handle());
    auto length = static_cast<int>(text_.size());
    std::vector<INT> advances(text_.size());
    SIZE extent{};
    // Fills advances with running totals from the start of the text, not with single widths.
    GetTextExtentExPointW(dc, text_.c_str(), length, 0, nullptr, advances.data(), &extent);
    int total = std::max<int>(1, advances.back());
    int previousEnd = 0;
    for (INT& advance : advances) {
        // Rounding each end, not each advance, keeps the sum exact: ends 7, 14, 21 in a box of 20
        // become 7, 13, 20, so the advances are 7, 6, 7.
        int end = static_cast<int>(std::lround(static_cast<double>(advance) * boxWidth / total));
        advance = end - previousEnd;
        previousEnd = end;
    }
    UINT previousAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    ExtTextOutW(dc, box.left, box.top, 0, nullptr, text_.c_str(), static_cast<UINT>(length), advances.data());
    SetTextAlign(dc, previousAlign);
    SelectObject(dc, previousFont);
}

void Win32Label::Paint(HDC dc, HBRUSH background) {
    RECT box = DeviceRect(style_.box, scale_);
    if (!style_.transparent) FillRect(dc, &box, background);
    if (text_.empty()) return;
    HGDIOBJ previousFont = SelectObject(dc, font_->Handle());
    SetTextColor(dc, ColorOf(foreColor_));
    UINT format = DT_SINGLELINE | DT_TOP | DT_NOPREFIX | DT_NOCLIP |
                  (style_.alignment == Alignment::Right ? DT_RIGHT : DT_LEFT);
    auto length = static_cast<int>(text_.size());
    SIZE extent{};
    GetTextExtentPoint32W(dc, text_.c_str(), length, &extent);
    int boxWidth = box.right - box.left;
    if (extent.cx <= boxWidth) {
        DrawTextW(dc, text_.c_str(), length, &box, format);
    } else {
        DrawCondensed(dc, box, extent.cx);
    }
    // Rescale deletes the font when it replaces it, so the font must not stay selected in dc.
    SelectObject(dc, previousFont);
}

}  // namespace kalupa
