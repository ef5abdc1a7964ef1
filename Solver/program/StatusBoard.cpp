/*
 * Holds the solver window's content as a slot table of status lines plus progress bar and stop
 * flag, and maps stage events onto fixed slots and pixel positions. Every mutation takes the
 * mutex, updates board_, releases it and only then calls changed(), so an onChange handler that
 * calls snapshot() does not block on the non-recursive mutex. Slot use: 1 banner, 3..10 stage
 * names, 11..18 stage times, 19 progress text (2 in the plain display), 20..24 iteration line,
 * 25..29 summary labels, 30..34 summary values. Slots past the vector are ignored, so the plain
 * display shows only the banner and progress text.
 */
#include "Solver/program/StatusBoard.h"

#include "Solver/modelfile/NumberFields.h"
#include "platform/text/Cp932.h"

#include <cstdio>

namespace kv::solver {

// The plain display keeps the struct defaults (128 high, button at 152,60, progress text and bar
// at y 32); the detailed one is taller and moves both down.
BoardLayout BoardLayout::forDisplay(bool detailed)
{
    BoardLayout l;
    if (detailed) {
        l.height = 272;
        l.buttonX = 288;
        l.buttonY = 140;
        l.statusTextY = l.barY = 200;
    }
    return l;
}

StatusBoard::StatusBoard(bool detailed) : detailed_(detailed)
{
    board_.layout = BoardLayout::forDisplay(detailed);
    // 35 entries cover slots 1..34 plus the unused [0]; the plain board's 3 cover slots 1..2, so
    // iteration and summary slots draw nothing there.
    board_.lines.assign(detailed ? 35 : 3, StatusLine{});
}

BoardSnapshot StatusBoard::snapshot() const
{
    // Copies under the lock so the window thread paints a state no half-done change can reach.
    std::lock_guard lock(mutex_);
    return board_;
}

void StatusBoard::drawStatusLine(int slot, int x, int y, std::string_view text, std::uint32_t colour)
{
    {
        std::lock_guard lock(mutex_);
        if (slot < 1 || slot >= static_cast<int>(board_.lines.size()))
            return;
        StatusLine& line = board_.lines[static_cast<std::size_t>(slot)];
        line.x = x;
        line.y = y;
        line.colour = colour;
        line.text = std::string(text);
        // Display columns, not bytes: a full-width character counts 2.
        line.length = static_cast<int>(text::displayWidth(text));
    }
    changed();
}

void StatusBoard::eraseStatusLine(int slot)
{
    {
        std::lock_guard lock(mutex_);
        if (slot < 1 || slot >= static_cast<int>(board_.lines.size()))
            return;
        board_.lines[static_cast<std::size_t>(slot)] = StatusLine{};
    }
    changed();
}

// A total of 0 leaves text and bar untouched. An index outside 1..8 (such as 0) still erases the
// progress text and hides the bar.
void StatusBoard::stageProgress(int index, long total)
{
    if (total == 0)
        return;
    const int slot = detailed_ ? 19 : 2;
    eraseStatusLine(slot);
    if (index >= 1 && index <= 8)
        drawStatusLine(slot, 9, board_.layout.statusTextY, kStageNames[static_cast<std::size_t>(index)], kBlack);
    {
        std::lock_guard lock(mutex_);
        // Kept in single precision: with 3 items the bar ends at x 399.
        barScale_ = 248.0f / static_cast<float>(total);
        board_.barShown = index >= 1 && index <= 8;
        board_.barEnd = BoardLayout::barLeft;
    }
    changed();
}

// barScale_ is 0 until stageProgress sets it, so steps before that leave the bar at barLeft.
void StatusBoard::progressStep(long k)
{
    {
        std::lock_guard lock(mutex_);
        // The scale is single precision, the product is not: 3 × (248/3) ends at 399.
        board_.barEnd = BoardLayout::barLeft + static_cast<int>(static_cast<double>(k) * static_cast<double>(barScale_));
    }
    changed();
}

void StatusBoard::showIteration(int iteration, double relativeError)
{
    // Both value slots are erased before redrawing so a shorter value leaves nothing of the old
    // one; they sit at y 224 beside the headings of showIterationHeader.
    eraseStatusLine(21);
    eraseStatusLine(24);
    drawStatusLine(21, 142, 224, IntField(iteration, 6), kBlack);
    drawStatusLine(24, 342, 224, FixedField(relativeError, 9, 6), kBlack);
}

void StatusBoard::showIterationHeader(int mode)
{
    // A mode other than 0 or 1 changes nothing; mode 0 erases the values (21, 24) along with the
    // headings.
    if (mode == 1) {
        drawStatusLine(20, 38, 224, "繰り返し計算", kBlack);
        drawStatusLine(22, 198, 224, "回目", kBlack);
        drawStatusLine(23, 270, 224, "相対誤差", kBlack);
    } else if (mode == 0) {
        for (int slot = 20; slot <= 24; ++slot)
            eraseStatusLine(slot);
    }
}

void StatusBoard::showStopNotice()
{
    {
        std::lock_guard lock(mutex_);
        // Only a flag; how the notice looks is left to whatever paints the snapshot.
        board_.stopNotice = true;
    }
    changed();
}

std::string BannerText(const LocalTime& t)
{
    char buf[64];
    // Month before day, each field blank-padded by %2d; the 64-byte buffer holds the 34 characters
    // with room to spare.
    std::snprintf(buf, sizeof buf, "  KAVRO MOMENT %2d/%2d/%4d %2d:%2d:%2d", t.month, t.day, t.year,
                  t.hour, t.minute, t.second);
    return buf;
}

void BoardDisplay::writeBanner(const LocalTime& start)
{
    // Slot 1 at the top in blue; the detailed display also draws the time column heading and stage
    // 1's name in grey at y 48.
    board_.drawStatusLine(1, 62, 0, BannerText(start), kBlue);
    if (board_.detailed()) {
        board_.drawStatusLine(2, 158, 30, "計算時間(s)", kBlack);
        board_.drawStatusLine(3, 14, 48, kStageNames[1], kGrey);
    }
}

void BoardDisplay::showModelSummary(const ModelCounts& c)
{
    if (!board_.detailed())
        return;
    const char* labels[] = {"節点数", "要素数", "磁性体", "非磁性体", "永久磁石"};
    const int xs[] = {286, 286, 302, 302, 302};
    const int values[] = {c.nodes, c.elements, c.magnetic, c.nonMagnetic, c.magnets};
    for (int i = 0; i < 5; ++i) {
        // Five rows from y 48, 16 apart; values right at x 382 in 5 columns plus a trailing blank.
        const int y = 48 + 16 * i;
        board_.drawStatusLine(25 + i, xs[i], y, labels[i], kBlack);
        board_.drawStatusLine(30 + i, 382, y, IntField(values[i], 5) + " ", kBlack);
    }
}

void BoardDisplay::showStageList(const StageRows& rows)
{
    if (!board_.detailed())
        return;
    for (int k = 1; k <= 8; ++k) {
        const int row = rows[static_cast<std::size_t>(k)];
        // A row of 0 means the stage is not listed and draws nothing; row r lands at y (r+2)*16,
        // so row 1 is y 48. Stage 1 is black, the rest grey.
        if (row > 0)
            board_.drawStatusLine(k + 2, 14, (row + 2) * 16, kStageNames[static_cast<std::size_t>(k)],
                                  k == 1 ? kBlack : kGrey);
    }
}

void BoardDisplay::markStage(int index, bool finished, double seconds, const StageRows& rows)
{
    if (!board_.detailed() || index < 1 || index > 8)
        return;
    const int y = (rows[static_cast<std::size_t>(index)] + 2) * 16;
    const char* name = kStageNames[static_cast<std::size_t>(index)];
    // Both slots are erased first; a running stage shows "計算中" and a red name, a finished one its
    // seconds with 2 decimals in 10 columns and a black name.
    board_.eraseStatusLine(index + 10);
    board_.eraseStatusLine(index + 2);
    if (finished) {
        board_.drawStatusLine(index + 10, 164, y, FixedField(seconds, 10, 2), kBlack);
        board_.drawStatusLine(index + 2, 14, y, name, kBlack);
    } else {
        board_.drawStatusLine(index + 10, 164, y, "計算中", kBlack);
        board_.drawStatusLine(index + 2, 14, y, name, kRed);
    }
}

} // namespace kv::solver
