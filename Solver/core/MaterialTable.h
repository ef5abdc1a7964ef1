#pragma once
// The materials a model uses, as read from the MTRL record and completed from the material
// data files.
#include <string>
#include <vector>

namespace kv::solver {

struct MaterialEntry {
    int id = 0;               ///< material number used by elements
    std::string name;         ///< CP932 bytes, 20 characters, trailing blanks kept as read
    int kind = 0;             ///< MaterialKind; 0 until the material files are read
    int hasCurve = 0;
};

struct MaterialTable {
    int materialCount = 0;
    std::vector<MaterialEntry> entry; ///< [1..materialCount], in MTRL order
};

} // namespace kv::solver
