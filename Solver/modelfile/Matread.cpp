#include "Solver/modelfile/Matread.h"

#include "platform/text/Cp932.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace kv::solver {

std::string MaterialNameText(const MaterialEntry& material)
{
    return text::cp932ToUtf8(text::trimField(material.name));
}

namespace {

/// Smallest size of one material in a file: kind and a 20-byte name, reserved, n and a value.
constexpr std::int64_t kSmallestMaterialBytes = 2 + 20 + 8 + 4 + 8;

/// Names compare as 40-byte fields padded with blanks.
std::string nameField(std::string_view cp932)
{
    std::string field(cp932.substr(0, 40));
    field.resize(40, ' ');
    return field;
}

struct CorruptFile {};

double finiteNumber(io::BinaryReader& in)
{
    const double v = in.float64();
    if (!std::isfinite(v))
        throw CorruptFile{};
    return v;
}

// One B-H pair in the stored form. The magnet kinds keep (H, B) for the curve preparation;
// every other kind stores (|μ0·M|², H/M), with μ0·M = B − μ0·H; a pair without magnetisation
// is flagged as a gap for the preparation to fill.
void appendPoint(CurveStore& store, int kind, double h, double b)
{
    if (kind == 9 || kind == 10) {
        store.append(h, b, 0);
        return;
    }
    if (h == 0.0 && b == 0.0) {
        store.append(0.0, 0.0, 1);
        return;
    }
    const double t = b - kMu0 * h;
    if (t == 0.0)
        store.append(0.0, 0.0, 1);
    else
        store.append(t * t, (kMu0 / t) * h, 0);
}

double coefficientOfPermeability(double mu)
{
    return mu == kMu0 ? 0.0 : kMu0 / (mu - kMu0);
}

void readBlock(io::BinaryReader& in, std::span<const int> targets, std::vector<MaterialEntry>& work,
               CurveStore& store)
{
    in.float64(); // reserved
    const std::int32_t n = in.int32();
    if (n < 0 || !in.canHold(n == 0 ? 1 : n, n == 0 ? 8 : 16))
        throw CorruptFile{};
    if (targets.empty()) {
        in.skip(n == 0 ? 8 : 16 * static_cast<std::size_t>(n));
        return;
    }
    if (n == 0) {
        const double v = finiteNumber(in);
        for (int k : targets) {
            MaterialEntry& m = work[k];
            m.hasCurve = 0;
            m.value = (m.kind == 7 || m.kind == 8) ? v : coefficientOfPermeability(v);
        }
        return;
    }
    std::vector<std::pair<double, double>> points(static_cast<std::size_t>(n));
    for (auto& [h, b] : points) {
        h = finiteNumber(in);
        b = finiteNumber(in);
    }
    // Every model material of this name shares one run, prepared once: they all take the
    // file material's kind, so the stored form is the same for each.
    const int start = store.pointCount + 1;
    for (const auto& [h, b] : points)
        appendPoint(store, work[targets.front()].kind, h, b);
    for (int k : targets) {
        MaterialEntry& m = work[k];
        m.curveLength = n;
        m.curveStart = start;
        m.hasCurve = 1;
    }
}

} // namespace

MaterialFileStatus ReadMaterialFile(io::BinaryReader& in, MaterialTable& table, CurveStore& store, int fileIndex)
{
    std::vector<MaterialEntry> work = table.entry;
    const int pointsOnEntry = store.pointCount;
    try {
        const std::int32_t count = in.int32();
        if (count < 0)
            return MaterialFileStatus::NegativeCount;
        if (!in.canHold(count, kSmallestMaterialBytes))
            return MaterialFileStatus::ReadError;

        std::vector<std::string> modelNames(table.materialCount + 1);
        for (int k = 1; k <= table.materialCount; ++k)
            modelNames[k] = nameField(table.entry[k].name);

        // Every model material of the same name takes the file's material.
        std::vector<std::vector<int>> targets(count);
        for (auto& matches : targets) {
            const int kind = in.int16();
            const std::string name = nameField(in.cp932Field(20));
            for (int k = 1; k <= table.materialCount; ++k)
                if (modelNames[k] == name) {
                    matches.push_back(k);
                    work[k].kind = kind;
                    work[k].source = fileIndex;
                }
        }
        for (const auto& matches : targets)
            readBlock(in, matches, work, store);
    } catch (const io::EndOfData&) {
        store.truncate(pointsOnEntry);
        return MaterialFileStatus::ReadError;
    } catch (const CorruptFile&) {
        store.truncate(pointsOnEntry);
        return MaterialFileStatus::ReadError;
    }
    table.entry = std::move(work);
    return MaterialFileStatus::Read;
}

namespace {

/// The whole file, or nothing when it cannot be opened as a regular file.
std::optional<io::BinaryReader> openMaterialFile(const std::filesystem::path& path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    try {
        return io::BinaryReader::fromFile(path);
    } catch (const io::IoError&) {
        return std::nullopt;
    }
}

void notify(MaterialReadOutcome& out, int index, std::string detail)
{
    out.notices.push_back({index, MaterialNoticeCode(index), std::move(detail)});
}

/// Reads one file and reports a failure with the notice of `firstIndex` (not opened),
/// +1 (negative count) or +2 (read error). True when the file was read.
bool readOneFile(const std::filesystem::path& path, MaterialTable& table, CurveStore& store, int fileIndex,
                 int firstIndex, const std::string& detail, MaterialReadOutcome& out)
{
    auto file = openMaterialFile(path);
    if (!file) {
        notify(out, firstIndex, detail);
        return false;
    }
    switch (ReadMaterialFile(*file, table, store, fileIndex)) {
    case MaterialFileStatus::Read:
        return true;
    case MaterialFileStatus::NegativeCount:
        notify(out, firstIndex + 1, detail);
        return false;
    case MaterialFileStatus::ReadError:
        notify(out, firstIndex + 2, detail);
        return false;
    }
    return false;
}

void resetToNonMagnetic(MaterialEntry& m)
{
    m.kind = 1;
    m.hasCurve = 0;
    m.value = kMu0;
}

bool curveIsZero(const MaterialEntry& m, const SplineTables& t)
{
    if (m.curveLength < 2)
        return true; // the lookup gives 0 for fewer than two knots
    for (int i = m.curveStart; i < m.curveStart + m.curveLength; ++i)
        if (t.a[i] != 0.0 || t.b[i] != 0.0)
            return false;
    return true;
}

// A coefficient of 0 means H = 0 inside the material: in the moment equations that is an
// infinitely permeable body, the opposite of a material with μ = μ0. Such a material takes
// no unknowns instead, so its magnetisation is exactly 0 and its permeability μ0.
void removeMagnetisationOfVacuumLikeMaterials(MaterialTable& table)
{
    for (int k = 1; k <= table.materialCount; ++k) {
        MaterialEntry& m = table.entry[k];
        if (m.kind == 9 || m.kind == 10) {
            if (m.hasCurve == 1 && m.value != 0.0 && curveIsZero(m, table.spline)) {
                m.kind -= 2; // a fixed magnet of the same remanence
                m.hasCurve = 0;
            }
        } else if (isMagneticKind(m.kind)) {
            if (m.hasCurve == 1 ? curveIsZero(m, table.spline) : m.value == 0.0)
                resetToNonMagnetic(m);
        }
    }
}

} // namespace

MaterialReadOutcome ReadMaterialFiles(MaterialTable& table, std::span<const std::string> materialFilePaths,
                                      const std::filesystem::path& programFolder, const std::function<void()>& poll)
{
    MaterialReadOutcome out;
    if (table.entry.size() < static_cast<std::size_t>(table.materialCount) + 1)
        table.entry.resize(table.materialCount + 1);
    for (int k = 1; k <= table.materialCount; ++k)
        table.entry[k].source = -1;
    table.standardMaterialPath.clear();
    table.spline = {};
    CurveStore store;

    const std::filesystem::path standard = programFolder / kStandardMaterialFileName;
    if (readOneFile(standard, table, store, 0, kStandardFileMissing, "", out))
        table.standardMaterialPath = standard.string();

    for (std::size_t j = 0; j < materialFilePaths.size(); ++j) {
        const std::string path = text::trimBytes(materialFilePaths[j]);
        if (poll)
            poll();
        readOneFile(path, table, store, static_cast<int>(j) + 1, kMaterialFileMissing, path, out);
    }

    bool anyCurve = false;
    for (int k = 1; k <= table.materialCount; ++k)
        anyCurve = anyCurve || table.entry[k].hasCurve == 1;
    if (anyCurve) {
        const int noRemanence = PrepareMaterialCurves(table, store, out.notices, poll);
        if (noRemanence != 0) {
            notify(out, kMagnetWithoutRemanence, MaterialNameText(table.entry[noRemanence]));
            out.failed = true;
        }
    }

    for (int k = 1; k <= table.materialCount; ++k) {
        MaterialEntry& m = table.entry[k];
        if (m.kind < 0 || m.kind > 10) {
            resetToNonMagnetic(m);
            notify(out, kMaterialKindOutOfRange, MaterialNameText(m));
        }
    }
    removeMagnetisationOfVacuumLikeMaterials(table);
    return out;
}

MaterialReadOutcome ReadMaterialFiles(ComModul& model, const std::filesystem::path& programFolder,
                                      const std::function<void()>& poll)
{
    return ReadMaterialFiles(model.materials, model.materialFilePaths, programFolder, poll);
}

} // namespace kv::solver
