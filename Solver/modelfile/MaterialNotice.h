#pragma once
// The coded notices of the material files. The solver shell shows each one in a message box
// and copies it into the log; the reader only collects them in the order they arise.
#include "Solver/core/MaterialTable.h"

#include <string>

namespace kv::solver {

/// Index of a material notice, as the material message table numbers them.
enum MaterialNoticeIndex : int {
    kStandardFileMissing = 0, ///< "UA300"
    kStandardFileNegativeCount = 1, ///< "UA301"
    kStandardFileReadError = 2, ///< "UA302"
    kMaterialFileMissing = 3, ///< "UA303"
    kMaterialFileNegativeCount = 4, ///< "UA304"
    kMaterialFileReadError = 5, ///< "UA305"
    kMagnetWithoutRemanence = 6, ///< "EA300": the run ends
    kMagnetCurveWithoutMagnetisation = 7, ///< "UA306"
    kMaterialKindOutOfRange = 8, ///< "UA307"
};

struct MaterialNotice {
    int index = 0;      ///< MaterialNoticeIndex, 0 ... 8
    std::string code;   ///< "UA300" ... "UA307" or "EA300"
    std::string detail; ///< UTF-8: the material name or the file path; empty for UA300 to UA302
};

/// The five-character code of a notice index ("UA300" ... "UA307", "EA300"); "" outside 0 ... 8.
const char* MaterialNoticeCode(int index);

/// The material's name as UTF-8 without its padding, as a notice shows it.
std::string MaterialNameText(const MaterialEntry& material);

} // namespace kv::solver
