#pragma once
// The single-point field of "-C": the user types a point and sees the field there. The
// toolkit-free calculation (read the three entries, evaluate, format) is FieldDialogCalc;
// the window or the console only shows it.
#include <array>
#include <functional>
#include <string>

namespace kv::solver {

struct FieldDialogAnswer {
    std::array<std::string, 3> entries; ///< X, Y, Z as read back into the edits (blanks trimmed)
    /// Hx, Hy, Hz in A/m, free number form; empty when nothing was calculated (an entry is
    /// not a number): the dialog keeps what it shows.
    std::array<std::string, 3> field;
    /// The first entry (0 X, 1 Y, 2 Z) that is not a number; -1 when all three are.
    int invalidEdit = -1;
};

/// One press of "Calc.": the three edit texts in, the answer out.
using FieldDialogCalcFn = std::function<FieldDialogAnswer(const std::array<std::string, 3>& entries)>;

} // namespace kv::solver
