#pragma once

#include <QRect>

#include "platform/qt/column_cache.h"
#include "platform/qt/frame_pixels.h"
#include "platform/qt/text_background.h"
#include "platform/qt/text_layout.h"

namespace kalupa {

// Draws a text's layout into part of a frame (part lies within the frame and
// the background): the background first, row by row; then the columns Qt
// drew, each a run of pixels; then the grey glyphs in the order they are
// placed, each blended into the columns that blend, as Qt's painter blends
// them (see pixel_blend.h). Where every glyph blends, a grey glyph's columns
// that no other glyph reaches are copied from its drawing over the background
// alone, drawn once for each background and colour and kept.
void DrawTextLayout(const FramePixels& frame, const QRect& part, const TextLayout& layout,
                    const TextBackground& background, const ColumnCache& columns);

}  // namespace kalupa
