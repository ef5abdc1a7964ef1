#pragma once
// The progress indicator in the main window's status bar: the shape shpTimind, 1215 twips
// wide when full. Long builds call showProgress(0) at their start, (i / n) at every tenth
// item and 0 at their end; a fraction above 1 runs the bar round again.
#include "prepost/model/ModelStore.h"
#include "platform/ui/Controls.h"

namespace kv::prepost {

inline constexpr double kProgressFullWidth = 1215; ///< twips

/// What the indicator shows for a fraction.
struct ProgressShape {
    bool visible = false;
    double widthTwips = kProgressFullWidth;
};

/// The bar for `fraction`: above 0.01 it shows, (fraction wrapped into (0, 1]) × 1215 twips
/// wide (1.2 shows a fifth, 2 shows it full); otherwise it is hidden at full width. A
/// fraction that is not finite hides it.
ProgressShape progressShape(double fraction);

/// Shows `fraction` on shpTimind unless the status bar pctStatus is disabled, and keeps the
/// last value in store.window.progress as the model code does.
void showProgress(ModelStore& store, const ui::Control& pctStatus, ui::Shape& shpTimind, double fraction);

} // namespace kv::prepost
