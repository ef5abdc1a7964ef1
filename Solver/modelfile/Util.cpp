#include "Solver/modelfile/Util.h"

#include "platform/io/Files.h"

#include <chrono>

namespace kv::solver {

double LapTime()
{
    static double previous = 0.0;
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const double now = static_cast<double>(ms) * 1e-3;
    const double lap = now - previous;
    previous = now;
    return lap;
}

std::filesystem::path TempFileName(std::string_view prefix) { return io::makeTempFile(prefix); }

} // namespace kv::solver
