#include <array>

#include "common/color_value.h"
#include "gauge/form1.h"
#include "settings/get_file_name.h"

namespace kalupa {
namespace {

struct SchemeEntry {
    const char* key;
    const char* defaultColor;
};

// ColorInfo 0 to 3 colour the value texts from scarce to plentiful; 4 the captions.
constexpr std::array<SchemeEntry, 5> kScheme{{
    {"1", "&H8080FF&"},
    {"2", "&H00C0C0&"},
    {"3", "&HFFC0C0&"},
    {"4", "&H80FF80&"},
    {"Text", "&H0000FF&"},
}};

}  // namespace

void Form1::LoadColorInfo(const std::string& fileName) {
    std::string schemeFile = GetBaseName(fileName) + ".dat";
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        // The key is read twice: once to see whether it is set, once for the value.
        bool present = !ini_.ReadIniFile(schemeFile, "Color", kScheme[i].key).empty();
        std::string value = ini_.ReadIniFile(schemeFile, "Color", kScheme[i].key);
        ColorInfo[i] = present ? value : kScheme[i].defaultColor;
    }
    Color captionColor = ColorFromText(ColorInfo[4]);
    for (Label* caption : Label1) caption->SetForeColor(captionColor);
}

void Form1::DblClick() {
    File1->Refresh();
    int count = File1->ListCount();
    // With no image in the folder there is nothing to step to: nothing changes
    // and nothing is written.
    if (count == 0) return;
    // An entry that cannot be loaded as a picture is passed over for the next
    // one that can, each entry tried at most once.
    for (int tried = 0; tried < count; ++tried) {
        if (WallIndex < count - 1) ++WallIndex;
        else WallIndex = 0;
        std::string entry = File1->List(WallIndex);
        if (!window_->SetPicture(ini_.GetAppFolder() + entry)) continue;
        LoadColorInfo(entry);
        if (ini_.WriteIni("Kalupa", "Wall", entry) == 0) TellNotSaved(UnsavedSetting::Skin);
        return;
    }
}

}  // namespace kalupa
