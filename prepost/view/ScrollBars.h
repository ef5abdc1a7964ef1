#pragma once
// The main window's scroll bars HScroll1 and VScroll1. They show only while the projected
// model leaves the drawing area (between toolbar and status bar); their 0..32767 scale
// spans the union of model rectangle and area, and a bar value stands for the position of
// the area's centre in that union.
#include "prepost/model/ModelStore.h"
#include "platform/ui/Controls.h"

namespace kv::prepost {

/// What one bar is set to.
struct ScrollBarSettings {
    bool needed = false;    ///< false: hidden and disabled, the stored factor and position stay
    int largeChange = 1;
    int smallChange = 1;
    int value = 0;
    double factor = 0;      ///< scroll units per twip
    double position = 0;    ///< the bar position that stands for the current view
};

/// One bar from the model's span [lo, hi] and the area's span [areaLo, areaHi], window
/// twips. A bar is needed when lo < areaLo or hi > areaHi. `vertical` gives the vertical
/// bar's floor of 2 for LargeChange when only the low (top) side sticks out. Integers are
/// rounded half to even. A span that is not finite needs no bar.
ScrollBarSettings computeScrollBar(double lo, double hi, double areaLo, double areaHi, bool vertical);

/// Both bars' settings for the store's projected extent, zoom, offsets and window metrics
/// (store.window.metrics, with the toolbar and status bar as far as store.app shows them).
struct ScrollBarPair {
    ScrollBarSettings horizontal, vertical;
};
ScrollBarPair scrollBarsFor(const ModelStore& store);

/// Shows, hides, sizes and positions HScroll1 and VScroll1 from the projected extent, the
/// zoom, the offsets and the window metrics (store.window.metrics, the bars shown in
/// store.app), and stores the factors and positions in the ViewState. The scroll-updating
/// flag is 1 while it works (the bars' Change handlers do nothing then) and is cleared on
/// every way out.
void updateScrollBars(ModelStore& store, ui::ScrollBar& HScroll1, ui::ScrollBar& VScroll1);

} // namespace kv::prepost
