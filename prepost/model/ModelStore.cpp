#include "prepost/model/ModelStore.h"

namespace kv::prepost {

void NodeTable::resize(std::int32_t n)
{
    const auto size = static_cast<std::size_t>(n) + 1;
    x.resize(size, 0.0);
    y.resize(size, 0.0);
    z.resize(size, 0.0);
    live.resize(size, 0);
    used.resize(size, 0);
}

void ElementTable::resize(std::int32_t n)
{
    const auto size = static_cast<std::size_t>(n) + 1;
    live.resize(size, 0);
    group.resize(size, 0);
    material.resize(size, 0);
    type.resize(size, 0);
    nodes.resize(size, ElementSlots{});
    centre.resize(size, Point3{});
    faceCentre.resize(size, FaceData{});
    faceNormal.resize(size, FaceData{});
    displayed.resize(size, 0);
}

} // namespace kv::prepost
