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

void NodeTable::reserve(std::int64_t n)
{
    const auto size = static_cast<std::size_t>(n) + 1;
    x.reserve(size);
    y.reserve(size);
    z.reserve(size);
    live.reserve(size);
    used.reserve(size);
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

void ElementTable::reserve(std::int64_t n)
{
    const auto size = static_cast<std::size_t>(n) + 1;
    live.reserve(size);
    group.reserve(size);
    material.reserve(size);
    type.reserve(size);
    nodes.reserve(size);
    centre.reserve(size);
    faceCentre.reserve(size);
    faceNormal.reserve(size);
    displayed.reserve(size);
}

} // namespace kv::prepost
