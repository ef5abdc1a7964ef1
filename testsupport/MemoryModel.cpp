#include "testsupport/MemoryModel.h"

#include "Solver/core/Geometry.h"
#include "Solver/core/Orientation.h"

#include <algorithm>

namespace kv::solver::testing {

void addNode(ComModul& model, int number, Vec3 xyz)
{
    NodeArrays& n = model.nodes;
    if (n.nodeNumber.empty()) {
        n.nodeNumber.assign(1, 0);
        n.nodeXyz.assign(1, Vec3{});
        n.nodeIndexOf.assign(1, 0);
    }
    n.nodeNumber.push_back(number);
    n.nodeXyz.push_back(xyz);
    n.nodeCount = static_cast<int>(n.nodeNumber.size()) - 1;
    if (static_cast<std::size_t>(number) >= n.nodeIndexOf.size())
        n.nodeIndexOf.resize(static_cast<std::size_t>(number) + 1, -1);
    n.nodeIndexOf[static_cast<std::size_t>(number)] = n.nodeCount;
}

int addElement(ComModul& model, int type, std::array<int, 8> nodeNumbers, int group, int material,
               int number)
{
    ElementArrays& ea = model.elements;
    if (ea.element.empty())
        ea.element.resize(1);
    Element el;
    el.number = number > 0 ? number : static_cast<int>(ea.element.size());
    el.type = type;
    el.group = group;
    el.material = material;
    for (int s = 0; s < 8; ++s)
        el.nodes[static_cast<std::size_t>(s) + 1] = nodeNumbers[static_cast<std::size_t>(s)];
    ea.element.push_back(el);
    ea.elementCount = static_cast<int>(ea.element.size()) - 1;
    ea.largestGroup = std::max(ea.largestGroup, group);
    return ea.elementCount;
}

std::array<Vec3, 8> boxCorners(Vec3 lo, Vec3 hi)
{
    return {Vec3{lo.x, lo.y, lo.z}, Vec3{hi.x, lo.y, lo.z}, Vec3{lo.x, hi.y, lo.z}, Vec3{hi.x, hi.y, lo.z},
            Vec3{lo.x, lo.y, hi.z}, Vec3{hi.x, lo.y, hi.z}, Vec3{lo.x, hi.y, hi.z}, Vec3{hi.x, hi.y, hi.z}};
}

int addBox(ComModul& model, Vec3 lo, Vec3 hi, int type, int group, int material, int firstNode)
{
    if (firstNode <= 0)
        firstNode = model.nodes.nodeCount + 1;
    const auto corners = boxCorners(lo, hi);
    std::array<int, 8> numbers{};
    for (int k = 0; k < 8; ++k) {
        numbers[static_cast<std::size_t>(k)] = firstNode + k;
        addNode(model, firstNode + k, corners[static_cast<std::size_t>(k)]);
    }
    return addElement(model, type, numbers, group, material);
}

void finishGeometry(ComModul& model)
{
    OrientElements(model);
    ComputeDerivedGeometry(model);
}

} // namespace kv::solver::testing
