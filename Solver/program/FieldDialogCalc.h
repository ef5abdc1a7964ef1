#pragma once
// The logic of the single-point field dialog ("-C", caption "Magnetic Field Calculation"):
// the user types X, Y and Z in metres and presses "Calc." to see Hx, Hy, Hz in A/m. The
// window itself belongs to the program shell; this is what "Calc." does, plus a console
// loop for runs without a display. The shell binds it to its dialog as
//   [](ComModul& m, const std::array<std::string, 3>& e) {
//       const FieldDialogResult r = FieldDialogCalc(m, e[0], e[1], e[2]);
//       return FieldDialogAnswer{r.point, r.field};  // field empty: keep what is shown
//   }
#include "Solver/program/FieldDialog.h"
#include "Solver/core/ComModul.h"

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace kv::solver {

/// What "Calc." shows after it ran.
struct FieldDialogResult {
    /// The three edit texts as they are to be shown again: without surrounding blanks.
    std::array<std::string, 3> point;
    /// True when all three edits read as numbers and the field was computed.
    bool calculated = false;
    /// Index (0 X, 1 Y, 2 Z) of the first edit that does not read as a number; -1 if none.
    int invalidEdit = -1;
    /// Hx, Hy, Hz in A/m in the free number form ("1234.500000000000000",
    /// "5.000000000000000E-001"); empty when not calculated (the dialog keeps what it shows).
    std::array<std::string, 3> field;
};

/// Reads one number from each edit text (leading blanks skipped; the number ends at a blank
/// or comma, anything after it is ignored), computes FieldAtPoint there and formats H in A/m.
/// An edit that does not start with a number (an empty one included) computes nothing.
FieldDialogResult FieldDialogCalc(const ComModul& model, std::string_view x, std::string_view y,
                                  std::string_view z);

/// Console form of the dialog, one line: "X Y Z" separated by blanks or commas. The answer
/// is "Hx Hy Hz" in A/m, or a line naming the entry that is not a number; nullopt for a blank
/// line (nothing to answer). `computed` is set when the field was calculated.
std::optional<std::string> FieldConsoleLine(const FieldDialogCalcFn& calc, std::string_view line, bool& computed);

/// Console form of the dialog: answers every line of `in` until its end with
/// FieldConsoleLine on `out`. With `prompt`, writes "X Y Z (m) > " there before each line
/// (for a user at a terminal). Returns the number of points computed.
int RunFieldConsole(const FieldDialogCalcFn& calc, std::istream& in, std::ostream& out, std::ostream* prompt = nullptr);
/// The same with FieldDialogCalc on `model`.
int RunFieldConsole(const ComModul& model, std::istream& in, std::ostream& out);

/// The prompt of the console dialog.
inline constexpr const char* kFieldConsolePrompt = "X Y Z (m) > ";

} // namespace kv::solver
