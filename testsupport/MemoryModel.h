#pragma once
// Builds a ComModul directly in memory, without a model file: for tests of the geometry,
// kernels and stages that need a few nodes and elements and nothing of the file format.
// Numbers are the file's numbers (node and element numbers as a model file would carry them).
#include "Solver/core/ComModul.h"

#include <array>
#include <initializer_list>

namespace kv::solver::testing {

/// Appends a node; keeps nodeIndexOf sized to the largest number (-1 for numbers no node bears).
void addNode(ComModul& model, int number, Vec3 xyz);
/// Appends an element with its corner slots (node numbers, 0 for unused slots); the element
/// number defaults to its position. Updates largestGroup.
int addElement(ComModul& model, int type, std::array<int, 8> nodeNumbers, int group = 1,
               int material = 1, int number = 0);

/// The eight corners of the box [x0, x1] × [y0, y1] × [z0, z1] in the solver's right-handed
/// corner order (1 (x0,y0,z0), 2 (x1,y0,z0), 3 (x0,y1,z0), 4 (x1,y1,z0), then 5-8 at z1).
std::array<Vec3, 8> boxCorners(Vec3 lo, Vec3 hi);

/// Adds the eight corner nodes of a box (numbers firstNode..firstNode+7) and one element of
/// `type` (1, 4, 5 or 8) on them. Returns the element's position.
int addBox(ComModul& model, Vec3 lo, Vec3 hi, int type = 1, int group = 1, int material = 1,
           int firstNode = 0);

/// Orients the elements and computes their derived geometry, as reading a model does.
void finishGeometry(ComModul& model);

} // namespace kv::solver::testing
