#include <array>

#include "common/color_value.h"
#include "common/number_text.h"
#include "gauge/form1.h"
#include "platform/hot.h"

namespace kalupa {
namespace {

// The upper bounds of bands 0 to 2 of a selection; band 3 runs up to 100.
// Every bound is inclusive and every band starts one above the band before.
using BandBounds = std::array<std::int32_t, 3>;

constexpr BandBounds kUserBands{10, 25, 70};
constexpr BandBounds kGdiBands{20, 40, 80};
constexpr BandBounds kMemoryBands{5, 15, 70};

// The band a value lies in, or -1 outside 0 to 100.
KALUPA_HOT int BandOf(std::int32_t value, const BandBounds& bounds) {
    if (value < 0 || value > 100) return -1;
    int band = 0;
    while (band < 3 && value > bounds[band]) ++band;
    return band;
}

KALUPA_HOT void SetPercentText(Label& label, std::int32_t value) {
    // Written in place: the caption is compared with the label's, and copied
    // only where it changed.
    char buffer[kLongestDecimal + 1];
    char* const end = buffer + sizeof buffer;
    end[-1] = '%';
    const char* const start = WriteDecimal(value, end - 1);
    label.SetCaption(std::string_view(start, static_cast<std::size_t>(end - start)));
}

}  // namespace

KALUPA_HOT void Form1::Tick() {
    SysFree = ParseInt32(modRes_.GetSysResource());
    GdiFree = ParseInt32(modRes_.GetGdiResource());
    UserFree = ParseInt32(modRes_.GetUserResource());
    MemFree = ParseInt32(modRes_.GetMemFreePercent());

    const std::array<std::int32_t, 4> readings{SysFree, GdiFree, UserFree, MemFree};
    for (int i = 0; i < 4; ++i) {
        if (Shape1[i]->Width() != readings[i]) Shape1[i]->SetWidth(readings[i]);
    }

    SetPercentText(*Label2[0], SysFree);
    SetPercentText(*Label2[1], GdiFree);
    SetPercentText(*Label2[2], UserFree);
    Label2[3]->SetCaption(modRes_.GetMemFreeText());

    BandColor();

    modMouse_.EdgeCheck();
}

KALUPA_HOT void Form1::BandColor() {
    // The working colour starts at each tick as the empty text's, black; a value
    // in no band keeps the colour the selection before it chose. A band's colour
    // text is read again only when it changed since it was last read.
    Color color = 0;
    auto select = [&](std::int32_t value, const BandBounds& bounds) {
        int band = BandOf(value, bounds);
        if (band >= 0) color = bandColors_[band].FromText(ColorInfo[band]);
        return color;
    };
    Color userColor = select(UserFree, kUserBands);
    Label2[0]->SetForeColor(userColor);
    Label2[2]->SetForeColor(userColor);
    Label2[1]->SetForeColor(select(GdiFree, kGdiBands));
    Label2[3]->SetForeColor(select(MemFree, kMemoryBands));
}

}  // namespace kalupa
