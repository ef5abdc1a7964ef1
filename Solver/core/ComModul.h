#pragma once
// The solver's model data: what the model file fills, what the material reader adds, the
// derived geometry and the results. Arrays indexed by element, node, group, plane or
// material entry are 1-based like the file's numbering: slot 0 is allocated and unused
// (for nodes it is the empty slot at the origin). Small fixed dimensions (eight corner
// slots, six faces, twelve surface triangles) are 1-based as well.
//
// The field library carries the same structure (nodes, elements, materials, sources,
// symmetry, moments), so the geometry, symmetry and field routines work on either.
// Nothing here is global: two models can live in one process.
#include "Solver/core/MaterialTable.h"
#include "Solver/core/Vec3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::solver {

/// μ0 in H/m, exactly the double the solver uses everywhere.
inline constexpr double kMu0 = 1.2566370614359173e-06;
/// 1/μ0, the double the solver multiplies by where it converts tesla to A/m.
inline constexpr double kInvMu0 = 795774.7154594767;

/// ElementType codes: 1 hexahedron, 2 prism, 3 tetrahedron, 4 box (constant elements);
/// 5 to 8 the same shapes as compound elements (one charge density per face); 101 to 104
/// surface types (no unknowns, no derived geometry).
inline bool isVolumeType(int type) { return type >= 1 && type <= 8; }
inline bool isCompoundType(int type) { return type >= 5 && type <= 8; }
/// The shape of a volume type: 1 hexahedron, 2 prism, 3 tetrahedron, 4 box.
inline int shapeOf(int type) { return type > 4 ? type - 4 : type; }

struct NodeArrays {
    int nodeCount = 0;
    std::vector<int> nodeNumber;  ///< [0..nodeCount]; [0] = 0
    std::vector<Vec3> nodeXyz;    ///< [0..nodeCount], metres; [0] = origin
    std::vector<int> nodeIndexOf; ///< [0..largest node number] -> index; -1 where no node bears the number
};

/// A 3×3 orthonormal frame of one surface triangle: rows are the frame's axes.
using Frame3 = std::array<Vec3, 3>;

struct Element {
    int number = 0;
    int group = 0;
    int type = 0;
    int material = 0;
    std::array<int, 9> nodes{}; ///< corner slots 1..8 (node numbers); [0] unused
    // Derived geometry, set for types 1 to 8 only.
    Vec3 centroid;
    double volume = 0.0;
    std::array<Vec3, 7> faceNormal{}; ///< outward unit normal of faces 1..6
    std::array<Vec3, 7> facePoint{};  ///< collocation point of faces 1..6
    std::array<Frame3, 13> triangleFrame{}; ///< frames of surface triangles 1..12
};

struct ElementArrays {
    int elementCount = 0;
    std::vector<Element> element; ///< [1..elementCount], in ELEM record order
    int largestGroup = 0;
};

struct FieldSources {
    int currentCount = 0;           ///< largest group number of the CURR record
    std::vector<Vec3> current;      ///< [1..largestGroup], A/m²
    int magnetCount = 0;            ///< largest group number of the MGNT record
    std::vector<Vec3> magnet;       ///< [1..largestGroup], direction of the initial magnetisation
    int externalFieldCount = 0;     ///< largest element position the EFLD record names
    /// [1..externalFieldCount] by element position (not number), A/m, truncated to integers
    std::vector<std::array<int, 3>> externalField;
};

/// One force kind of the CNTL record. Mode 0 off, 1 on with group ids, 2 on with material ids.
/// The id lists are plain lists in file order (no slot 0): their size is the count.
struct ForceSetting {
    int mode = 0;
    std::vector<int> targetIds;
    int sourceMode = 0;
    std::vector<int> sourceIds;
    int reservedFlag = 0;
    std::array<double, 3> reservedValues{};
};

struct AnalysisSettings {
    int surfaceDivisionCount = 1;
    ForceSetting em;       ///< electromagnetic force (ELFC)
    int fluxDensityOn = 0;
    ForceSetting total;    ///< total force (FORC)
    int maxIterations = 0;
    double convergenceValue = 0.0;
    double workingConvergenceValue = 0.0;
    int linearOn = 0;
    ForceSetting magnetic; ///< magnetic force (MGFC)
    int skipMomentsOn = 0;
};

/// A 3×3 matrix, rows first.
using Mat3 = std::array<std::array<double, 3>, 3>;

struct SymmetryData {
    int planeCount = 0;
    std::vector<int> planeOrdinal; ///< [1..planeCount]
    std::vector<int> planeType;    ///< [1..planeCount]; 0 symmetric, anything else antisymmetric
    std::vector<Vec3> planeNormal; ///< [1..planeCount]; unit after NormalisePlaneNormals
    std::vector<Vec3> planePoint;  ///< [1..planeCount], metres
    // Derived by the symmetry-image set-up (SetUpSymmetry); empty without planes.
    // Image m (1..imageCount = 2^planeCount − 1) holds plane k when bit k − 1 of m is set.
    std::vector<Mat3> planeBasis;      ///< [1..planeCount] rows: unit normal, two tangents
    std::vector<Mat3> planeReflection; ///< [1..planeCount] vector matrix with the type's signs
    int imageCount = 0;
    std::vector<std::vector<int>> imagePlanes; ///< [1..imageCount] plane numbers, increasing
    std::vector<Mat3> imageTransform;  ///< [1..imageCount] product of the planes' matrices
    std::vector<std::vector<Vec3>> imageCentre; ///< [image][element] mirrored centroid
    /// [image][element][face 1..6] mirrored face collocation point; compound elements only
    std::vector<std::vector<std::array<Vec3, 7>>> imageFacePoint;
};

struct ModelFileHeader {
    int creatorKind = 2;
    int creatorVersion = 4;
    std::string creatorDate; ///< 19 bytes
    int fileVersion = 4;
};

struct CarryOverState {
    std::string carryPath;     ///< the carry-over temp file, empty when none
    std::int64_t carriedBytes = 0;
};

/// A result list entry: element number (or index) and a vector.
struct IndexedVector {
    int index = 0;
    Vec3 value;
};

struct SolverResults {
    int momentCount = 0;
    std::vector<Vec3> moment;                  ///< [1..momentCount] by element position, μ0·M in tesla
    /// The stored moments were computed for this mesh: every MOME entry names one of its
    /// elements and every element has one (false for the moments of a model edited after
    /// its solve). Only then may a run skip the moment calculation.
    bool momentsFitMesh = true;
    int chargeCount = 0;
    std::vector<std::array<double, 7>> faceCharge; ///< [1..chargeCount][1..6], μ0·σ in tesla
    int permeabilityCount = 0;
    std::vector<double> permeability;          ///< [1..permeabilityCount] by element position, H/m
    // The four result lists are plain lists in computing order (no slot 0): size = count.
    // Their index is written to the file as it stands: the element number, not the position.
    std::vector<IndexedVector> flux;           ///< flux density list, T
    std::vector<IndexedVector> totalForce;     ///< N
    std::vector<IndexedVector> emForce;        ///< N
    std::vector<IndexedVector> magneticForce;  ///< N
};

/// The whole model as the solver holds it.
struct ComModul {
    NodeArrays nodes;
    ElementArrays elements;
    MaterialTable materials;
    /// "-U" files, then the model's MATF paths: a plain list (no slot 0), paths without padding.
    std::vector<std::string> materialFilePaths;
    FieldSources sources;
    AnalysisSettings analysis;
    SymmetryData symmetry;
    ModelFileHeader header;
    CarryOverState carry;
    SolverResults results;
    std::vector<std::uint8_t> sourceMask; ///< [1..elementCount] field sources of the force integration
};

} // namespace kv::solver
