#pragma once
// The materials a model uses, as read from the MTRL record and completed from the material
// data files: kind, stored value and the spline of the moment-method coefficient against the
// squared magnetisation.
#include <string>
#include <vector>

namespace kv::solver {

/// MaterialKind codes: 0, 1, 2 non-magnetic; 3 to 6 magnetic; 7 and 8 permanent magnets with
/// a fixed magnetisation (no unknowns); 9 and 10 permanent magnets with a B-H curve.
inline bool isMagneticKind(int kind) { return (kind >= 3 && kind <= 6) || kind == 9 || kind == 10; }
inline bool isMagnetKind(int kind) { return kind >= 7 && kind <= 10; }

struct MaterialEntry {
    int id = 0;               ///< material number used by elements
    std::string name;         ///< CP932 bytes, 20 characters, trailing blanks kept as read
    int kind = 0;             ///< MaterialKind; 0 until a material file names the material
    int hasCurve = 0;         ///< 1 when the property is a curve (see curveStart), 0 a single value
    /// Single value: the coefficient μ0/(μ − μ0) = 1/(μr − 1) of a permeability; the
    /// remanence (T) of kinds 7 and 8, and of kinds 9 and 10 with a curve.
    double value = 0.0;
    int curveStart = 0;       ///< first index of the curve in the SplineTables (1-based)
    int curveLength = 0;      ///< number of knots of the curve
    int source = -1;          ///< −1 no file named it, 0 the standard file, j the j-th listed file
};

/// Natural cubic splines of all curves, one run of knots per material (indices 1-based, slot 0
/// unused). On interval j (knotX[j] <= x < knotX[j+1]) the curve is
/// a[j] + b[j]·u + c[j]·u² + d[j]·u³ with u = x − knotX[j]; at the last knot of a run only a
/// (the last ordinate) and b (the last interval's initial slope) are used.
struct SplineTables {
    std::vector<double> knotX, a, b, c, d;
};

struct MaterialTable {
    int materialCount = 0;
    std::vector<MaterialEntry> entry; ///< [1..materialCount], in MTRL order
    std::string standardMaterialPath; ///< the standard material file when it could be read, else empty
    SplineTables spline;
};

} // namespace kv::solver
