#pragma once
// A magnetised constant element prepared once for many field points: its face normals,
// and for every face that is a planar rectangle its frame and half sides, so that the
// rectangle kernel replaces the face's two triangles. Boxes keep their parallelepiped
// frame. What depends on the element alone is computed here, not once per field point.
#include "Solver/core/FaceBatch.h"
#include "Solver/core/FaceKernels.h"
#include "Solver/core/MagnetField.h"

#include <array>

namespace kv::solver {

struct PreparedFace {
    Vec3 normal;          ///< outward unit normal (zero for a face without area)
    bool rectangle = false;
    Vec3 centre, u, v;    ///< rectangle: centre and in-plane axes; normal completes the frame
    double a = 0.0, b = 0.0; ///< rectangle: half sides along u and v
};

struct PreparedSource {
    int type = 0;
    Corners corners{};
    const TriangleFrames* frames = nullptr; ///< the element's stored frames (not copied)
    std::array<PreparedFace, 7> face{}; ///< [1..faces]
    // Boxes: the parallelepiped frame of the box kernel.
    std::array<Vec3, 3> axis{};
    std::array<double, 3> half{};
    std::array<Vec3, 6> boxCentre{};
};

/// True when the quadrilateral a, b, c, d (a loop) is a rectangle to rounding.
bool IsPlanarRectangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

/// Prepares a constant element of type 1-4 (a compound type is prepared by its shape).
/// `frames` must outlive the result.
PreparedSource PrepareSource(int type, const Corners& corners, const TriangleFrames& frames);
PreparedSource PrepareSource(const ComModul& model, int element);

/// The fields at p of unit magnetisation along the model's x, y and z: the same as the
/// element's magnetised-element rule, with rectangular faces taken whole.
std::array<Vec3, 3> PreparedUnitFields(const PreparedSource& s, const Vec3& p);

/// The field of magnetisation m: the unit fields weighted by m.
Vec3 PreparedMagnetField(const PreparedSource& s, const Vec3& p, const Vec3& m);

/// A rectangle of a prepared source for the batched kernel, with the weights by which its
/// field (at unit density) enters the element's unit fields along x, y and z.
struct SourceRectangle {
    BatchRectangle rect;
    Vec3 weight;
};

/// The faces of s the batched rectangle kernel takes: all six of a box, the planar rectangles
/// of other shapes. Returns how many were written to `out`.
int SourceRectangles(const PreparedSource& s, std::array<SourceRectangle, 6>& out);

/// A surface triangle as TriangleKernel takes it: its stored frame and corners.
struct SourceTriangle {
    const Frame3* frame;
    Vec3 v1, v2, v3;
};

/// The surface triangles of face f of s (not a box), in the order the element rules take
/// them. Returns how many (1 or 2; 0 for a face the type does not have). The weighted fields
/// of SourceRectangles and of the triangles of the other faces, each by its face's normal,
/// make up PreparedUnitFields.
int FaceTriangles(const PreparedSource& s, int f, std::array<SourceTriangle, 2>& out);

/// Face f of a compound element of unit density as a rectangle, when it is one: every face of
/// an eight-corner compound box (its quadrilateral rule), and the planar rectangular faces of
/// the other compound shapes, whose triangles give the same field. False otherwise.
/// `s` is the element prepared by its compound type.
bool CompoundFaceRectangle(const PreparedSource& s, int f, BatchRectangle& out);

} // namespace kv::solver
