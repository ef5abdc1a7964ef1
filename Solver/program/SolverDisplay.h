#pragma once
// What the run shows while it computes: the stage display and the coded messages. The stage
// driver calls these on the computing thread; a window backend (Solver/window) or the
// console backend shows them. Nothing here knows a toolkit.
#include "Solver/program/FieldDialog.h"
#include "Solver/program/RunState.h"

#include <array>
#include <optional>
#include <string>

namespace kv::solver {

/// Names of the listed stages 1..8 as the window shows them ([0] empty).
inline constexpr std::array<const char*, 9> kStageNames{
    "", "モデルの読み込み", "静磁場の計算", "係数行列の作成", "連立方程式の計算",
    "磁束密度の計算", "電磁力の計算", "磁気力の計算", "力の計算"};

/// Display row (from 1) of each listed stage [1..8]; 0 when the stage is not listed.
using StageRows = std::array<int, 9>;

/// The model summary counted after the material files are read.
struct ModelCounts {
    int nodes = 0;
    int elements = 0;
    int magnetic = 0;
    int nonMagnetic = 0;
    int magnets = 0;
    long long unknowns = 0;
};

class SolverDisplay {
public:
    virtual ~SolverDisplay() = default;

    /// True when the user can answer (a window): it may ask for a model file and its
    /// message boxes wait for confirmation.
    virtual bool interactive() const { return false; }
    /// Asks for a model file; nullopt when cancelled or when there is nobody to ask.
    virtual std::optional<std::string> askModelFile() { return std::nullopt; }
    virtual void setTitle(const std::string& title) {}
    /// The start banner (and with -D the heading of the stage list).
    virtual void writeBanner(const LocalTime& start) {}
    virtual void showModelSummary(const ModelCounts& counts) {}
    virtual void showStageList(const StageRows& rows) {}
    /// A listed stage starts (finished false) or has finished after `seconds`.
    virtual void markStage(int index, bool finished, double seconds, const StageRows& rows) {}
    /// StageProgress: index 1..8 shows the bar of a listed stage over `total` items, 0
    /// removes it; nothing when total is 0.
    virtual void stageProgress(int index, long total) {}
    virtual void progressStep(long k) {}
    virtual void showIteration(int iteration, double relativeError) {}
    /// 1 draws the iteration headings, 0 removes the iteration line.
    virtual void showIterationHeader(int mode) {}
    /// Shows one coded message; a window waits for OK, the console does not.
    virtual void showMessage(const std::string& text) = 0;
    /// Runs the single-point field dialog until the user closes it.
    virtual void runFieldDialog(const FieldDialogCalcFn& calc) {}
    /// A plain line about the run (for example the iteration limit was reached).
    virtual void note(const std::string& text) {}
    /// The stop request was noticed (the window shows "終了処理中").
    virtual void stopNoticed() {}
};

/// The text of the start banner: "  KAVRO MOMENT 12/ 3/2026 14: 5: 7".
std::string BannerText(const LocalTime& start);

} // namespace kv::solver
