#pragma once

#include <memory>
#include <vector>

#include "platform/toolkit/text_under_pointer.h"
#include "platform/window_toolkit.h"

namespace kalupa {

// The controls a window has made, each of the toolkit's own kind, which live
// as long as the window: its texts and bars in the order they are drawn, its
// buttons, timers, file lists and menus. A timer's kind can be stopped for
// good (Stop).
template <class OwnLabel, class OwnShape, class OwnButton, class OwnTimer, class OwnMenu>
class OwnedControls {
public:
    OwnedControls() = default;
    OwnedControls(const OwnedControls&) = delete;
    OwnedControls& operator=(const OwnedControls&) = delete;
    ~OwnedControls() { Clear(); }

    OwnLabel& AddLabel(std::unique_ptr<OwnLabel> label) { return Keep(labels_, std::move(label)); }
    OwnShape& AddShape(std::unique_ptr<OwnShape> shape) { return Keep(shapes_, std::move(shape)); }
    OwnButton& AddButton(std::unique_ptr<OwnButton> button) { return Keep(buttons_, std::move(button)); }
    OwnTimer& AddTimer(std::unique_ptr<OwnTimer> timer) { return Keep(timers_, std::move(timer)); }
    FileList& AddFileList(std::unique_ptr<FileList> list) { return Keep(fileLists_, std::move(list)); }
    OwnMenu& AddMenu(std::unique_ptr<OwnMenu> menu) { return Keep(menus_, std::move(menu)); }

    // The lists stay where they are for the window's life: what draws the
    // texts and bars holds on to them.
    const std::vector<std::unique_ptr<OwnLabel>>& Labels() const { return labels_; }
    const std::vector<std::unique_ptr<OwnShape>>& Shapes() const { return shapes_; }
    const std::vector<std::unique_ptr<OwnButton>>& Buttons() const { return buttons_; }
    const std::vector<std::unique_ptr<OwnTimer>>& Timers() const { return timers_; }

    // The text at a point of the window, and a press or a double-click there
    // handed to it (see text_under_pointer.h).
    OwnLabel* TextAt(int x, int y) const { return kalupa::TextAt(labels_, x, y); }
    bool PressText(int x, int y, const WindowPress& press) const { return kalupa::PressText(labels_, x, y, press); }
    bool DoubleClickText(int x, int y) const { return kalupa::DoubleClickText(labels_, x, y); }

    // No timer fires after this.
    void StopTimers() {
        for (auto& timer : timers_) timer->Stop();
    }
    // The timers stopped and gone: their ticks reach for the window and its
    // other controls, so they go first.
    void DropTimers() {
        StopTimers();
        timers_.clear();
    }
    // Every control gone, the timers first; the texts and bars after the
    // menus and buttons, as they were made before them.
    void Clear() {
        DropTimers();
        menus_.clear();
        buttons_.clear();
        labels_.clear();
        shapes_.clear();
        fileLists_.clear();
    }

private:
    template <class Control, class Made>
    static Made& Keep(std::vector<std::unique_ptr<Control>>& list, std::unique_ptr<Made> control) {
        Made& kept = *control;
        list.push_back(std::move(control));
        return kept;
    }

    std::vector<std::unique_ptr<OwnShape>> shapes_;
    std::vector<std::unique_ptr<OwnLabel>> labels_;
    std::vector<std::unique_ptr<OwnButton>> buttons_;
    std::vector<std::unique_ptr<OwnTimer>> timers_;
    std::vector<std::unique_ptr<FileList>> fileLists_;
    std::vector<std::unique_ptr<OwnMenu>> menus_;
};

}  // namespace kalupa
