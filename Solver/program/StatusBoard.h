#pragma once
// The solver window's content as data: the status-line slots, the progress bar and the stop
// notice, with the window's fixed layout (440 pixels wide, text rows 16 pixels, characters
// 8 pixels). The computing thread changes it through BoardDisplay; the window thread paints
// a snapshot. One mutex guards it, so a paint never sees half a change.
#include "Solver/program/SolverDisplay.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kv::solver {

/// Colours as 0xRRGGBB.
inline constexpr std::uint32_t kBlack = 0x000000, kGrey = 0x808080, kRed = 0xFF0000,
                               kBlue = 0x0000FF, kWhite = 0xFFFFFF;

struct StatusLine {
    int x = 0, y = 0;          ///< client pixels, top left of the text
    std::uint32_t colour = 0;
    int length = 0;            ///< columns drawn (a full-width character takes 2); 0 = empty slot
    std::string text;          ///< UTF-8
};

/// Geometry of the window (plain or detailed display).
struct BoardLayout {
    int width = 440;
    int height = 128;
    int buttonX = 152, buttonY = 60, buttonWidth = 114, buttonHeight = 24;
    int statusTextY = 32;      ///< progress text
    int barY = 32;             ///< top of the progress bar
    static constexpr int barLeft = 152, barRight = 400, barHeight = 16;
    static BoardLayout forDisplay(bool detailed);
};

struct BoardSnapshot {
    BoardLayout layout;
    std::vector<StatusLine> lines; ///< [1..slotCount]; [0] unused
    bool barShown = false;
    int barEnd = BoardLayout::barLeft;
    bool stopNotice = false;
};

class StatusBoard {
public:
    explicit StatusBoard(bool detailed);

    bool detailed() const { return detailed_; }
    BoardSnapshot snapshot() const;

    /// Stores and shows one status line (slot 1..slotCount; others are ignored).
    void drawStatusLine(int slot, int x, int y, std::string_view text, std::uint32_t colour);
    void eraseStatusLine(int slot);
    void stageProgress(int index, long total);
    void progressStep(long k);
    void showIteration(int iteration, double relativeError);
    void showIterationHeader(int mode);
    void showStopNotice();

    /// Called after every change (on the changing thread), so the window can repaint.
    std::function<void()> onChange;

private:
    void changed() const
    {
        if (onChange)
            onChange();
    }
    bool detailed_;
    mutable std::mutex mutex_;
    BoardSnapshot board_;
    float barScale_ = 0.0f;
};

/// The stage display drawn on a StatusBoard; a window backend derives from it to paint the
/// board and to show boxes and dialogs.
class BoardDisplay : public SolverDisplay {
public:
    explicit BoardDisplay(bool detailed) : board_(detailed) {}
    StatusBoard& board() { return board_; }

    void writeBanner(const LocalTime& start) override;
    void showModelSummary(const ModelCounts& counts) override;
    void showStageList(const StageRows& rows) override;
    void markStage(int index, bool finished, double seconds, const StageRows& rows) override;
    void stageProgress(int index, long total) override { board_.stageProgress(index, total); }
    void progressStep(long k) override { board_.progressStep(k); }
    void showIteration(int iteration, double relativeError) override
    {
        board_.showIteration(iteration, relativeError);
    }
    void showIterationHeader(int mode) override { board_.showIterationHeader(mode); }
    void stopNoticed() override { board_.showStopNotice(); }

private:
    StatusBoard board_;
};

} // namespace kv::solver
