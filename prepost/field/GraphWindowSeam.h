#pragma once
// Where the field along a line hands its graph to the graph window. The window itself
// (drawing, printing, data file) plugs in here; until it does, the calls are recorded.
#include "prepost/model/ModelStore.h"
#include "prepost/windowapi/GraphLineInputs.h"

#include <functional>
#include <string>
#include <vector>

namespace kv::prepost {

/// One graph to show. The points, axis mode, component and axes are already in the store's
/// GraphSettings (dataX/dataY 1..dataCount, axisMode, component, x/y min, max, step, label
/// step and exponent).
struct GraphShowRequest {
    std::string xLabel; ///< lblXLabel: "Position", "X", "Y" or "Z"
    std::string yLabel; ///< lblYLabel: "H", "Hx", "Hy", "Hz", "B", "Bx", "By" or "Bz"
    /// lblTitle, lblCaption, lblComent: the stored graph texts, placeholders not yet replaced.
    std::string title, caption, comment;
    GraphLineInputs inputs;
    /// Said beside the graph, on screen, on paper and in its picture: kSourcesOnlyNote when
    /// the field leaves the model's magnetised parts out; empty otherwise.
    std::string note;
    friend bool operator==(const GraphShowRequest&, const GraphShowRequest&) = default;
};

using ShowGraphFunction = std::function<void(ModelStore&, const GraphShowRequest&)>;

/// Installs the graph window (it shows the graph modally and returns when it is closed).
/// An empty function puts the recorder back.
void setShowGraph(ShowGraphFunction show);

/// Shows the graph through what is installed.
void showGraph(ModelStore& store, const GraphShowRequest& request);

/// The calls the recorder received since the last clear, in order.
const std::vector<GraphShowRequest>& recordedGraphCalls();
void clearRecordedGraphCalls();

} // namespace kv::prepost
