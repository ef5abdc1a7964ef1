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

void setShowGraph(ShowGraphFunction show) { installed() = std::move(show); }

void showGraph(ModelStore& store, const GraphShowRequest& request)
{
    if (installed())
        installed()(store, request);
    else
        recorded().push_back(request);
}

const std::vector<GraphShowRequest>& recordedGraphCalls() { return recorded(); }
void clearRecordedGraphCalls() { recorded().clear(); }

} // namespace kv::prepost
