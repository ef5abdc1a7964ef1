#include "prepost/field/GraphWindowSeam.h"

namespace kv::prepost {
namespace {

std::vector<GraphShowRequest>& recorded()
{
    static std::vector<GraphShowRequest> calls;
    return calls;
}

ShowGraphFunction& installed()
{
    static ShowGraphFunction show;
    return show;
}

} // namespace

void SetShowGraph(ShowGraphFunction show) { installed() = std::move(show); }

void ShowGraph(ModelStore& store, const GraphShowRequest& request)
{
    if (installed())
        installed()(store, request);
    else
        recorded().push_back(request);
}

const std::vector<GraphShowRequest>& RecordedGraphCalls() { return recorded(); }
void ClearRecordedGraphCalls() { recorded().clear(); }

} // namespace kv::prepost
