#pragma once
// The field library libHestor40.so, bound at run time from the program folder, and the
// evaluation of a packed request at a list of points through it.
//
// The library is opened by its absolute path (the current folder is never changed) on the
// first field calculation and stays loaded for the life of the process. A library that is
// missing, is not a loadable library or lacks its entry BCAL is reported as such; the
// program goes on, and the next calculation tries again.
#include "prepost/field/FieldRequestPacking.h"
#include "prepost/model/ModelStore.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kv::prepost {

/// File name of the field library in the program folder.
inline constexpr const char* kFieldLibraryFile = "libHestor40.so";

/// The result of opening one library file: the entry, or why there is none.
struct FieldLibraryBinding {
    BcalEntry entry = nullptr;
    std::string error; ///< the loader's reason when entry is null
};

/// Opens `file` (an absolute path) and binds its BCAL. The handle is never closed once the
/// entry is bound; a library without the entry is closed again.
FieldLibraryBinding openFieldLibrary(const std::filesystem::path& file);

/// Folder the process-wide binding looks in: the program folder unless set. Setting it
/// forgets a binding made from another folder (tests, or a program folder that moved).
void setFieldLibraryFolder(std::filesystem::path folder);
std::filesystem::path fieldLibraryFolder();

/// The process-wide BCAL, bound on the first call; null when it cannot be bound, with the
/// reason in `why` when given.
BcalEntry boundBcal(std::string* why = nullptr);

/// How an evaluation ended.
enum class FieldEvaluation {
    Done,           ///< H holds the field at every point
    LibraryMissing, ///< the library or its entry could not be bound; nothing computed
    Refused,        ///< the request is not one the library can evaluate (checkFieldRequest)
    NotFinite,      ///< some component came back infinite or NaN
};

/// H in A/m at each point (metres) of the request's model: the library's μ0·H times
/// 1/μ0. The request's own point arrays are not used or changed; the points are handed to
/// the library in up to `threads` calls running side by side (0: one per core, never more
/// than one per 256 points), each over its own slice, so the values do not depend on the
/// thread count. `h` is resized to the point count; on any outcome but Done its values are
/// meaningless. `detail` gets the reason of a failure when given.
FieldEvaluation evaluateField(const FieldRequest& request, std::span<const Point3> points,
                              std::vector<Point3>& h, int threads = 0, std::string* detail = nullptr);

/// The same through a given entry (tests and benchmarks bind their own).
FieldEvaluation evaluateFieldWith(BcalEntry entry, const FieldRequest& request, std::span<const Point3> points,
                                  std::vector<Point3>& h, int threads = 0, std::string* detail = nullptr);

} // namespace kv::prepost
