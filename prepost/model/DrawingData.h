#pragma once
// The derived drawing data of the hidden-line and filled pictures: edge list, surface
// polygons, edge classes, hidden-line pieces and the paint list. Each exists once and holds
// what was built last; the mesh and boundary pictures share it, so every list records the
// cache set that built it, and a DrawCacheFlags entry counts only when that tag matches.
//
// Unlike the store's file tables these lists are 0-based vectors: entry k is number k + 1
// where a number is stored elsewhere (face map, paint order, resume indices). An owner is an
// element number of the model, or minus an element number of the SymmetryImage.
#include <array>
#include <cstdint>
#include <vector>

namespace kv::prepost {

/// Which of the two cache sets of DrawCacheFlags built a list.
enum class CacheSet : std::int16_t { None = 0, Mesh = 1, Boundary = 2 };

struct EdgeEntry {
    std::int32_t node1 = 0, node2 = 0; ///< NodeTable nodes (own) or SymmetryImage nodes (image)
    std::int32_t colour = 0;           ///< group colour, red in the low byte
    std::int32_t owner = 0;
    std::int32_t localEdge = 0;        ///< 1..12, row of the edge table of the owner's type
    friend bool operator==(const EdgeEntry&, const EdgeEntry&) = default;
};

/// An edge of the boundary list where two outer faces meet at no more than the feature angle:
/// a seam between the facets of a curved surface. The boundary pictures draw it only where it
/// lies on the outline of the view, one of its faces turned towards the viewer and the other
/// away; so it needs the faces' normals, which do not depend on the view.
struct SeamEntry {
    EdgeEntry edge;                        ///< as the first element holding it lists it
    std::array<std::int32_t, 2> owners{};  ///< the elements of the two faces (image: negative)
    std::array<std::array<double, 3>, 2> normals{}; ///< their outward normals, x, y, z
    friend bool operator==(const SeamEntry&, const SeamEntry&) = default;
};

/// Straight element edges: own edges first, then image edges.
struct EdgeList {
    std::int32_t ownCount = 0, imageCount = 0;
    std::vector<EdgeEntry> entries; ///< ownCount + imageCount entries
    /// Boundary list only: the seams, own seams first (ownSeamCount), then image seams.
    std::int32_t ownSeamCount = 0, imageSeamCount = 0;
    std::vector<SeamEntry> seams;
    CacheSet builtFor = CacheSet::None;
};

struct SurfacePolygon {
    double nx = 0, ny = 0, nz = 0;   ///< outward normal, length 6·area (triangle) or 4·area (quad)
    std::int32_t owner = 0;
    std::array<std::int32_t, 4> nodes{}; ///< corners in face-table order; [3] = 0 for a triangle
    std::int16_t vertexCount = 0;    ///< 3 or 4
    friend bool operator==(const SurfacePolygon&, const SurfacePolygon&) = default;
};

/// The outer faces of one element set (own model or image).
struct PolygonSet {
    std::vector<SurfacePolygon> polygons;
    /// faceMap[element][face 1..6] = polygon number (index + 1), 0 when the face is not outer.
    std::vector<std::array<std::int32_t, 7>> faceMap;
    std::int32_t count() const { return static_cast<std::int32_t>(polygons.size()); }
};

struct SurfacePolygonList {
    PolygonSet own, image;
    CacheSet builtFor = CacheSet::None;
};

struct ClassifiedEdge {
    std::int32_t node1 = 0, node2 = 0, owner = 0, colour = 0;
    friend bool operator==(const ClassifiedEdge&, const ClassifiedEdge&) = default;
};

struct EdgeClassList {
    std::int32_t ownCount = 0, imageCount = 0;
    std::vector<ClassifiedEdge> entries; ///< own entries, then image entries, in EdgeList order
};

/// Edges split for the current view into those that may show and those hidden whole.
struct EdgeClasses {
    EdgeClassList front, back;
    CacheSet builtFor = CacheSet::None;
};

struct VisiblePiece {
    double su = 0, sv = 0, sw = 0; ///< start in view coordinates, metres
    double eu = 0, ev = 0, ew = 0; ///< end
    std::int32_t owner = 0;
    std::int32_t colour = 0;
    std::int16_t skip = 0;         ///< 1: cut or wholly hidden; later pieces stand for it
};

struct HiddenPiece {
    double su = 0, sv = 0, eu = 0, ev = 0;
    std::int32_t colour = 0;
};

struct HiddenLinePieces {
    std::vector<VisiblePiece> visible;
    std::vector<HiddenPiece> hidden;
    CacheSet builtFor = CacheSet::None;
};

struct PaintEntry {
    std::int32_t fill = 0;
    std::array<std::int32_t, 4> nodes{};
    std::int16_t vertexCount = 0;
    std::int32_t imageFlag = 0; ///< 0 own polygon, -1 image polygon
};

/// Front-facing polygons with their fill colours and the order to paint them in.
struct PaintList {
    std::vector<PaintEntry> entries;
    /// order[r] = index of the entry with rank r + 1 (rank 1 the front-most); valid for the
    /// entries only while the paint-order flag is set.
    std::vector<std::int32_t> order;
};

struct DrawingData {
    double hiddenLineTolerance = 0.0; ///< metres: 0.1 twip (hidden lines) or 0.01 twip (fills)
    EdgeList edges;
    SurfacePolygonList polygons;
    EdgeClasses classes;
    HiddenLinePieces pieces;
    PaintList paint;
};

} // namespace kv::prepost
