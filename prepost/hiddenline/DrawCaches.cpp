#include "prepost/hiddenline/DrawCaches.h"

#include "prepost/hiddenline/EdgeClasses.h"
#include "prepost/hiddenline/EdgeList.h"
#include "prepost/hiddenline/HiddenLines.h"
#include "prepost/hiddenline/PolygonList.h"

#include <cmath>

namespace kv::prepost {

namespace {

std::int16_t& flagOf(ModelStore& s, CacheSet set, Stage stage)
{
    auto& c = s.caches;
    const bool mesh = set == CacheSet::Mesh;
    switch (stage) {
    case Stage::EdgeList: return mesh ? c.edgeListValid : c.boundaryEdgeListValid;
    case Stage::PolygonList: return mesh ? c.polygonListValid : c.boundaryPolygonListValid;
    case Stage::EdgeClasses: return mesh ? c.edgeClassesValid : c.boundaryEdgeClassesValid;
    default: return mesh ? c.hiddenPiecesValid : c.boundaryHiddenPiecesValid;
    }
}

CacheSet tagOf(const ModelStore& s, Stage stage)
{
    switch (stage) {
    case Stage::EdgeList: return s.drawing.edges.builtFor;
    case Stage::PolygonList: return s.drawing.polygons.builtFor;
    case Stage::EdgeClasses: return s.drawing.classes.builtFor;
    default: return s.drawing.pieces.builtFor;
    }
}

} // namespace

bool stageValid(const ModelStore& store, CacheSet set, Stage stage)
{
    if (flagOf(const_cast<ModelStore&>(store), set, stage) != 1)
        return false;
    const CacheSet tag = tagOf(store, stage);
    return stage == Stage::PolygonList ? tag != CacheSet::None : tag == set;
}

void ensureStages(ModelStore& store, const ViewTransform& view, CacheSet set, Stage last)
{
    const bool mesh = set == CacheSet::Mesh;
    for (int k = 1; k <= static_cast<int>(last); ++k) {
        const auto stage = static_cast<Stage>(k);
        if (stageValid(store, set, stage))
            continue;
        std::int16_t& flag = flagOf(store, set, stage);
        flag = 0;
        switch (stage) {
        case Stage::EdgeList: mesh ? buildEdgeList(store) : buildBoundaryEdgeList(store); break;
        case Stage::PolygonList: buildPolygonList(store, set); break;
        case Stage::EdgeClasses: mesh ? classifyEdges(store, view) : classifyBoundaryEdges(store, view); break;
        case Stage::HiddenPieces: computeHiddenLines(store, view); break;
        }
        flag = 1;
    }
}

double hiddenLineToleranceFor(double zoom) { return zoom != 0.0 ? std::fabs(0.1 / zoom) : 0.0; }
double fillToleranceFor(double zoom) { return zoom != 0.0 ? std::fabs(0.1 / zoom) * 0.1 : 0.0; }

} // namespace kv::prepost
