#include "Solver/program/ConsoleDisplay.h"

#include "Solver/program/FieldDialogCalc.h"
#include "Solver/program/Messages.h"
#include "Solver/modelfile/NumberFields.h"
#include "platform/text/Cp932.h"

#include <sstream>
#include <unistd.h>

namespace kv::solver {

void ConsoleDisplay::line(const std::string& text)
{
    std::lock_guard lock(mutex_);
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

void ConsoleDisplay::setTitle(const std::string& title) { line(title); }

void ConsoleDisplay::writeBanner(const LocalTime& start) { line(BannerText(start)); }

void ConsoleDisplay::showModelSummary(const ModelCounts& c)
{
    const char* labels[] = {"節点数", "要素数", "  磁性体", "  非磁性体", "  永久磁石"};
    const int values[] = {c.nodes, c.elements, c.magnetic, c.nonMagnetic, c.magnets};
    for (int i = 0; i < 5; ++i)
        line("  " + text::padToWidth(labels[i], 12) + IntField(values[i], 6));
}

void ConsoleDisplay::markStage(int index, bool finished, double seconds, const StageRows&)
{
    if (index < 1 || index > 8)
        return;
    const std::string name = text::padToWidth(kStageNames[static_cast<std::size_t>(index)], 20);
    line("  " + name + (finished ? FixedField(seconds, 10, 2) + " s" : std::string("    計算中")));
}

void ConsoleDisplay::stageProgress(int index, long total)
{
    std::lock_guard lock(mutex_);
    total_ = index >= 1 && index <= 8 ? total : 0;
    lastTenth_ = 0;
}

void ConsoleDisplay::progressStep(long k)
{
    // One mark per tenth of the bar, so long stages show they are alive.
    std::lock_guard lock(mutex_);
    if (total_ <= 0)
        return;
    const int tenth = static_cast<int>(k * 10 / total_);
    if (tenth > lastTenth_) {
        lastTenth_ = tenth;
        std::fprintf(out_, "    %3d%%\n", tenth * 10);
        std::fflush(out_);
    }
}

void ConsoleDisplay::showIteration(int iteration, double relativeError)
{
    line("    繰り返し計算" + IntField(iteration, 6) + " 回目  相対誤差" + FixedField(relativeError, 9, 6));
}

void ConsoleDisplay::showMessage(const std::string& text) { line(std::string(kMessageTitle) + ": " + text); }

void ConsoleDisplay::runFieldDialog(const FieldDialogCalcFn& calc)
{
    // A user at a terminal is asked for each point; a file or pipe is answered silently.
    const bool prompt = ::isatty(::fileno(in_)) == 1;
    char buf[1024];
    std::string pending;
    while (true) {
        if (prompt && pending.empty()) {
            std::lock_guard lock(mutex_);
            std::fputs(kFieldConsolePrompt, out_);
            std::fflush(out_);
        }
        if (!std::fgets(buf, sizeof buf, in_))
            break;
        pending += buf;
        if (!pending.empty() && pending.back() != '\n' && !std::feof(in_))
            continue; // a line longer than the buffer: read the rest first
        bool computed = false;
        if (const auto answer = FieldConsoleLine(calc, pending, computed)) {
            std::fprintf(results_, "%s\n", answer->c_str());
            std::fflush(results_);
        }
        pending.clear();
    }
    if (prompt) {
        std::lock_guard lock(mutex_);
        std::fputc('\n', out_);
        std::fflush(out_);
    }
}

void ConsoleDisplay::stopNoticed() { line("終了処理中"); }

} // namespace kv::solver
