// Unknown numbering, allocation with a memory check, and the texts of the moment stages.
#include "Solver/moment/MomentSystem.h"

#include "Solver/moment/MomentSeam.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

namespace kv::solver {

UnknownLayout numberUnknowns(const ComModul& model)
{
    const int count = model.elements.elementCount;
    UnknownLayout layout;
    layout.kindOf.assign(static_cast<std::size_t>(count) + 1, 0);
    layout.firstUnknownOf.assign(static_cast<std::size_t>(count) + 1, -1);
    int next = 0;
    for (int i = 1; i <= count; ++i) {
        const Element& e = model.elements.element[i];
        const int kind = seam::materialKind(model, e.material);
        layout.kindOf[i] = kind;
        const int unknowns = unknownCountOf(e.type);
        if (!isMagneticKind(kind) || unknowns == 0)
            continue;
        layout.firstUnknownOf[i] = next;
        layout.blocks.push_back({i, next, unknowns, isCompoundType(e.type)});
        next += unknowns;
    }
    layout.unknownCount = next;
    return layout;
}

std::string momentStatusMessage(MomentStatus status)
{
    switch (status) {
    case MomentStatus::Ok:
        return {};
    case MomentStatus::OutOfMemory:
        return "EA403  メモリが不足しています。係数行列を確保できません";
    case MomentStatus::SingularMatrix:
        return "EA404  連立方程式が解けません。係数行列が特異です";
    case MomentStatus::ScratchFileFailed:
        return "EA405  作業ファイルの書き込みに失敗しました";
    }
    return {};
}

std::uint64_t momentSystemBytes(std::int64_t n)
{
    const auto un = static_cast<std::uint64_t>(n < 0 ? 0 : n);
    // Matrix, b, x, correction and the previous solution of the non-linear iteration.
    return 8 * (un * un + 4 * un);
}

std::uint64_t availableMemoryBytes()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == "MemAvailable:")
            return value * 1024;
    }
    return 0;
}

MomentStatus allocateMomentSystem(MomentSystem& sys, UnknownLayout layout, std::uint64_t memoryLimit)
{
    const std::int64_t n = layout.unknownCount;
    const std::uint64_t limit = memoryLimit ? memoryLimit : availableMemoryBytes();
    const std::uint64_t need = momentSystemBytes(n);
    // Past this the index arithmetic of n * n would not fit a vector either.
    if (n > 2'000'000'000LL / 8 || (limit != 0 && need > limit))
        return MomentStatus::OutOfMemory;
    try {
        const auto un = static_cast<std::size_t>(n);
        sys.n = static_cast<int>(n);
        sys.b.assign(un, 0.0);
        sys.x.assign(un, 0.0);
        sys.correction.assign(un, 0.0);
        // No zeroing pass: the fill writes every entry and so touches the pages first, in
        // parallel, which is where the cost of the allocation then shows.
        sys.a = MatrixStorage();
        sys.a = MatrixStorage(un * un);
    } catch (const std::bad_alloc&) {
        sys = MomentSystem{};
        return MomentStatus::OutOfMemory;
    }
    sys.layout = std::move(layout);
    return MomentStatus::Ok;
}

namespace {

std::string exponentText(double v)
{
    // Fortran-style E12.5 without the field padding: ".12345E-03".
    if (v == 0.0)
        return ".00000E+00";
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
    double mantissa = std::fabs(v) / std::pow(10.0, exponent);
    long digits = std::lround(mantissa * 100000.0);
    if (digits >= 100000) {
        digits /= 10;
        ++exponent;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s.%05ldE%c%02d", v < 0 ? "-" : "", digits,
                  exponent < 0 ? '-' : '+', std::abs(exponent));
    return buf;
}

} // namespace

std::string ConvergenceReport::noticeLine() const
{
    if (!ran)
        return {};
    std::ostringstream out;
    if (hitIterationLimit) {
        out << "反復回数の上限 " << iterationLimit << " 回で計算を打ち切りました。収束していません";
        if (!relativeErrors.empty())
            out << " (相対誤差 " << exponentText(relativeErrors.back()) << ")";
        out << "。";
    }
    if (toleranceDoubled)
        out << "収束判定値を既定の .10000E-04 から " << exponentText(workingConvergenceValue)
            << " に緩めました。";
    return out.str();
}

} // namespace kv::solver
