#pragma once
// Start-up values of the whole store, and the New Model reset that keeps the user's
// preferences.
#include "prepost/model/ModelStore.h"

#include <filesystem>
#include <string>

namespace kv::prepost {

/// Where the program runs: its folder (the other programs and STANDARD.KMF stand there).
struct ProgramEnvironment {
    std::filesystem::path programFolder;
};

/// Program names looked for beside the pre/post-processor.
inline constexpr const char* kSolverProgram = "Torvane";
inline constexpr const char* kBatchProgram = "Ruskel";
inline constexpr const char* kMaterialEditorProgram = "Plorn20";
inline constexpr const char* kHelpFileName = "VoRel.HLP";

/// Gives every field its start-up value and sets the main window's start-up state
/// (menus, toolbar, status bar, scale box). The settings and material files come later.
void initialiseApplication(ModelStore& store, const ProgramEnvironment& env);

/// The New Model reset in place: the model, its results and most layout values go back to
/// their New Model values, the user's preferences stay. The material list is emptied; the
/// caller rebuilds it (newModel does all of it).
void resetForNewModel(ModelStore& store, const ProgramEnvironment& env);

/// ViewMatrix = Rz(c)·Ry(b)·Rx(a) from the view angles (degrees × 0.017453293).
void computeViewMatrix(ViewState& view);

/// Zoom and offsets from the window height and the bars shown.
void computeStartZoom(ModelStore& store);

/// The scale box text: Zoom as single precision in general format.
std::string singleText(double value);

/// ShowProgress(0) hides the indicator; values above 1 wrap round.
void showProgress(ModelStore& store, double value);
/// Lets the window show at once what the model code has just set on it (the status counts,
/// guide text, progress bar and busy pointer) while a command still runs; nothing without a
/// window. ShowProgress calls it at every update.
void paintStatusNow(ModelStore& store);
/// A progress fraction above 1 less 1 until it is at most 1: it stays in (0, 1], so a
/// whole number shows the indicator full rather than empty. A value not above 0.01, or not
/// finite, gives 0 (hidden).
double wrapProgress(double value);

/// The status labels lblNodenum and lblElemnum.
void showModelCounts(ModelStore& store);

/// The 17 entries of the contour colour scale, blue to red.
std::array<Colour, 17> contourColourScale();

/// The start-up colours of the group palette (entries 1 to 10) and the contour scale.
void fillPalettes(ColourSettings& colours);

/// Group colour of an element: palette entry (group mod 10), remainder 0 the tenth.
Colour groupColour(const ColourSettings& colours, std::int32_t group);

} // namespace kv::prepost
