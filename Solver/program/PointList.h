#pragma once
// The field at the points of a point-list file ("-B"): the points are read, the field is
// computed at each and the same file is rewritten as a result table in A/m.
//
// Input: one point per line, X Y Z in metres, separated by blanks or commas; a line with
// fewer than three numbers continues on the next, text after the third number is ignored,
// blank lines are skipped. Output: a four-line heading, then one 97-character row per point
// (a blank and six 16-column exponent fields X, Y, Z, Hx, Hy, Hz).
#include "Solver/moment/RunControl.h"
#include "Solver/core/ComModul.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::solver {

/// One evaluated point: position in metres and field strength H in A/m.
struct PointFieldRow {
    Vec3 point;
    Vec3 field;
};

/// The points of a point-list text; nullopt when a point does not read as three numbers
/// (a token that is not a number, or the text ending inside a point).
std::optional<std::vector<Vec3>> ParsePointList(std::string_view text);

/// The points of a point-list text, or the line (from 1) that does not read: a token that
/// is not a finite number, an empty value, or, for a point that the text ends inside, the
/// line where that point began.
struct PointListText {
    std::vector<Vec3> points;
    int badLine = 0; ///< 0 when every line read
};
PointListText ReadPointListText(std::string_view text);

/// The whole result table, heading and rows, each line ended by '\n'.
std::string FormatPointTable(const std::vector<PointFieldRow>& rows);

/// How a point-list evaluation ended.
enum class PointListOutcome {
    Rewritten,   ///< the file now holds the result table
    NotOpened,   ///< the file could not be read; nothing changed
    NotNumbers,  ///< the text does not read as points; the file is unchanged
    WriteFailed, ///< the scratch file or the rewrite failed; the file is unchanged
};

/// Evaluates the point list at `path` with FieldAtPoint and rewrites it in one step (a
/// failure at any stage leaves the file as it was). The scratch file of the evaluated values
/// ("$Fd…TMP" in the temporary folder) is registered with `run` while it exists, so a stop
/// deletes it. Polls the stop flag while evaluating: a stop throws StopRequested with the
/// file unchanged.
/// With NotNumbers, `badLine` (when given) receives the line that does not read.
PointListOutcome EvaluatePointList(const ComModul& model, RunControl& run,
                                   const std::filesystem::path& path, int* badLine = nullptr);

/// The one line that tells the user why the point list was left as it was (empty for
/// Rewritten): the file, and for NotNumbers the line at fault.
std::string PointListFailureText(PointListOutcome outcome, const std::filesystem::path& path, int badLine);

} // namespace kv::solver
