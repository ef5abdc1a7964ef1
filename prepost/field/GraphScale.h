#pragma once
// The graph scale dialog's logic: the ten boxes as texts filled from GraphAxes, the Auto
// rescale over GraphData, and the checks under which Ok stores the boxes.
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"

#include <optional>
#include <string>

namespace kv::prepost {

/// The ten boxes of the scale dialog; the exponent boxes hold the negated label exponents.
struct GraphScaleTexts {
    std::string xMin, xMax, xStep, xLabelStep, xDec;
    std::string yMin, yMax, yStep, yLabelStep, yDec;
    friend bool operator==(const GraphScaleTexts&, const GraphScaleTexts&) = default;
};

/// The boxes as the dialog is filled: values in single-precision general format, the
/// exponent boxes as whole numbers (−e).
GraphScaleTexts graphScaleTexts(const GraphSettings& g);

/// Auto: AutoScaleAxis over GraphData's X values into the horizontal fields and over its
/// plotted values into the vertical ones.
void autoScaleGraph(GraphSettings& g);

/// Ok: reads the boxes by the leading-number rule (exponent entries negated and rounded half
/// to even), checks them in the dialog's order (UK196 … UK905, caption
/// "グラフスケールの設定") and stores all ten fields in GraphAxes when every check passes.
/// Returns the first failing check's message; then nothing is stored.
std::optional<CodedMessage> applyGraphScale(GraphSettings& g, const GraphScaleTexts& t);

} // namespace kv::prepost
