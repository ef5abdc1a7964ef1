#pragma once
// In-memory models for the field tests and benchmarks: build a ComModul from nodes and
// elements without a model file, with the derived geometry the reader would compute
// (centroids, volumes, face normals and points, surface-triangle frames).
#include "Solver/core/ComModul.h"
#include "Solver/core/FaceTriangles.h"

#include <vector>

namespace kv::solver::testing {

/// The frame of the triangle a, b, c: u along ab, v in the plane towards c, n = u × v.
Frame3 MakeTriangleFrame(const Vec3& a, const Vec3& b, const Vec3& c);
/// Frames of every surface triangle of an element of `type` with these corners.
std::array<Frame3, 13> MakeTriangleFrames(int type, const Corners& corners);
/// Corners of the axis-aligned box [lo, hi] in the element corner order (1 + i + 2j + 4k).
Corners BoxCorners(const Vec3& lo, const Vec3& hi);

/// Builds a model element by element. Node numbers and element numbers are 1..n in order.
class FieldModelBuilder {
public:
    /// Adds a node and returns its number.
    int node(const Vec3& p);
    /// Adds an element with corner node numbers (as many as the shape uses); returns its index.
    int element(int type, int group, int material, std::vector<int> nodes);
    /// Adds an element whose corners are the given positions (new nodes for each corner).
    int element(int type, int group, int material, const Corners& corners, int cornerCount);
    /// Adds a hexahedron-ordered box element [lo, hi] of `type` (1, 4, 5 or 8).
    int box(int type, int group, int material, const Vec3& lo, const Vec3& hi);
    void material(int id, int kind);
    void current(int group, const Vec3& j);
    /// μ0·M of an element (tesla).
    void moment(int element, const Vec3& m);
    /// μ0·σ of face f of an element (tesla).
    void faceCharge(int element, int face, double sigma);
    /// A symmetry plane (normal need not be unit; zero normals are kept for the caller).
    void plane(int type, const Vec3& normal, const Vec3& point);

    /// The model with derived geometry, group arrays fitted and result arrays sized.
    ComModul build() const;

private:
    ComModul m_;
    std::vector<std::pair<int, Vec3>> moments_;
    std::vector<std::tuple<int, int, double>> charges_;
    std::vector<std::pair<int, Vec3>> currents_;
};

} // namespace kv::solver::testing
