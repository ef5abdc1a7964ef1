// The solver log: every line and heading as the run report prints them.
#include "Solver/moment/MomentScratch.h"
#include "Solver/modelfile/NumberFields.h"
#include "Solver/program/SolverLog.h"
#include "platform/text/Cp932.h"

#include <cstdint>
#include <system_error>

namespace kv::solver {
namespace {

std::string trimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

/// A material name (CP932 bytes as the model holds it) as its 40-column field.
std::string nameField(const std::string& cp932)
{
    return text::padToWidth(trimRight(text::cp932ToUtf8(cp932)), 40);
}

const char* onOff(int value) { return value != 0 ? "On" : "Off"; }

/// Free-form lines of integers: a leading blank, ten values a line.
std::vector<std::string> idLines(const std::vector<int>& ids)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        line += IntField(ids[i], 7);
        if ((i + 1) % 10 == 0 || i + 1 == ids.size()) {
            lines.push_back(" " + line);
            line.clear();
        }
    }
    return lines;
}

const MaterialEntry* materialById(const MaterialTable& table, int id)
{
    for (int k = 1; k <= table.materialCount && k < static_cast<int>(table.entry.size()); ++k)
        if (table.entry[static_cast<std::size_t>(k)].id == id)
            return &table.entry[static_cast<std::size_t>(k)];
    return nullptr;
}

} // namespace

bool SolverLog::open(const std::string& path)
{
    close();
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

void SolverLog::close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

void SolverLog::discard()
{
    const bool wasOpen = isOpen();
    close();
    if (wasOpen) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
}

void SolverLog::put(const std::string& line)
{
    if (!file_)
        return;
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
}

void SolverLog::empty(int count)
{
    for (int i = 0; i < count; ++i)
        put("");
}

void SolverLog::writeBanner(const LocalTime& t)
{
    empty(2);
    put("          KAVRO MOMENT");
    empty();
    put("  磁気モーメント法 ");
    put("        三次元磁場解析プログラム");
    empty(2);
    char when[64];
    std::snprintf(when, sizeof when, "  Started at %2d/%2d/%4d %2d:%2d:%2d", t.month, t.day, t.year, t.hour,
                  t.minute, t.second);
    put(when);
    empty(3);
    if (file_)
        std::fflush(file_);
}

void SolverLog::writeNotice(const std::string& text)
{
    put(" " + text);
    empty();
    if (file_)
        std::fflush(file_);
}

void SolverLog::writeMaterialMessage(const std::string& text)
{
    put(" " + text);
    empty(2);
}

void SolverLog::writeModelSummary(const ModelCounts& c)
{
    empty(2);
    const char* labels[] = {"節点数             = ", "要素数             = ", "  磁性体           = ",
                            "  非磁性体         = ", "  永久磁石         = "};
    const int values[] = {c.nodes, c.elements, c.magnetic, c.nonMagnetic, c.magnets};
    for (int i = 0; i < 5; ++i)
        put(std::string(10, ' ') + labels[i] + IntField(values[i], 5));
    empty(2);
}

void SolverLog::writeReport(const LogReport& r)
{
    const ComModul& m = *r.model;
    const AnalysisSettings& a = m.analysis;

    // 4. Analysis conditions.
    empty(4);
    const char* mode = a.skipMomentsOn == 1 ? "スキップ" : a.linearOn == 1 ? "線型計算" : "非線型計算";
    put(" *** 解析条件 ***   磁気モーメント計算 ： " + text::padToWidth(mode, 20));
    empty();

    // 5. Post-processing switches.
    put("   ポスト処理");
    empty();
    put(std::string(" 力計算           ： ") + onOff(a.total.mode));
    put(std::string(" 電磁力計算       ： ") + onOff(a.em.mode));
    put(std::string(" 磁気力計算       ： ") + onOff(a.magnetic.mode));
    put(std::string(" 磁束密度計算     ： ") + onOff(a.fluxDensityOn));

    // 6. Force ranges.
    if (a.total.mode + a.em.mode + a.fluxDensityOn + a.magnetic.mode >= 1) {
        auto block = [&](int blockMode, const std::vector<int>& ids, const char* heading) {
            if (blockMode != 1 && blockMode != 2)
                return;
            put(" ");
            const bool all = ids.empty();
            put(std::string(heading) + (blockMode == 1 ? (all ? "全グループ" : "グループ") : (all ? "全材質" : "材質")));
            if (all)
                return;
            if (blockMode == 1) {
                for (const std::string& line : idLines(ids))
                    put(line);
            } else {
                for (int id : ids)
                    if (const MaterialEntry* e = materialById(m.materials, id))
                        put(" " + nameField(e->name));
            }
        };
        block(a.total.mode, a.total.targetIds, "  力の計算範囲   ： ");
        block(a.total.sourceMode, a.total.sourceIds, "  磁場の発生源   ： ");
        block(a.em.mode, a.em.targetIds, "電磁力の計算範囲 ： ");
        block(a.em.sourceMode, a.em.sourceIds, "  磁場の発生源   ： ");
        block(a.magnetic.mode, a.magnetic.targetIds, "磁気力の計算範囲 ： ");
        block(a.magnetic.sourceMode, a.magnetic.sourceIds, "  磁場の発生源   ： ");
        if (a.magnetic.sourceMode == 2) {
            put(" ");
            put("      磁気力計算の表面分割数 ： " + IntField(a.surfaceDivisionCount, 6));
        }
    }

    // 7. Materials used.
    if (m.materials.materialCount >= 1) {
        empty(2);
        put(" *** 使用材質 ***");
        for (int k = 1; k <= m.materials.materialCount && k < static_cast<int>(m.materials.entry.size()); ++k) {
            const MaterialEntry& e = m.materials.entry[static_cast<std::size_t>(k)];
            int used = 0;
            for (int i = 1; i <= m.elements.elementCount && i < static_cast<int>(m.elements.element.size()); ++i)
                if (m.elements.element[static_cast<std::size_t>(i)].material == e.id)
                    ++used;
            if (used == 0)
                continue;
            put(" " + nameField(e.name) + std::string(10, ' ') + IntField(used, 6) + " 要素");
            const int source = k < static_cast<int>(r.materials.source.size()) ? r.materials.source[static_cast<std::size_t>(k)] : -1;
            if (source == 0)
                put(std::string(6, ' ') + trimRight(r.materials.standardPath) + "  (標準材質ファイル)");
            else if (source >= 1 && source <= static_cast<int>(m.materialFilePaths.size()))
                put(std::string(6, ' ') + trimRight(m.materialFilePaths[static_cast<std::size_t>(source - 1)]));
            else
                put(std::string(6, ' ') + "材質データが定義されていません。非磁性体としました。");
            empty();
        }
    }

    // 8 and 9. Initial magnetisation and currents per group.
    auto groups = [&](const char* heading, const char* columns, const char* none, int count,
                      const std::vector<Vec3>& values) {
        empty(2);
        put(std::string(" ") + heading);
        empty();
        if (count < 1) {
            put(std::string(" ") + none);
            return;
        }
        put(std::string(" ") + columns);
        for (int g = 1; g <= count; ++g) {
            const Vec3 v = g < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(g)] : Vec3{};
            put(" " + IntField(g, 10) + "     " + ExponentField(v.x, 12, 5) + "     " + ExponentField(v.y, 12, 5) +
                "     " + ExponentField(v.z, 12, 5));
        }
    };
    groups("*** 初期磁化 ***", "   グループ    初期磁化   ( X , Y , Z )", "   初期磁化は定義されていません",
           m.sources.magnetCount, m.sources.magnet);
    groups("*** 強制電流 ***", "   グループ    強制電流   ( X , Y , Z )", "   強制電流は定義されていません",
           m.sources.currentCount, m.sources.current);

    // 10. Convergence history.
    if (r.convergenceSection && a.linearOn == 0 && a.skipMomentsOn == 0) {
        empty(2);
        put(" *** 収束過程 ***");
        put(" " + std::string("   収束判定値  ：") + FixedField(a.workingConvergenceValue, 12, 6));
        put(" " + std::string("     繰り返し  相対誤差"));
        // The count of record 1, then one line per record that could be read.
        const auto errors = r.historyPath.empty() ? std::nullopt : readConvergenceHistory(r.historyPath);
        if (errors)
            for (std::size_t i = 0; i < errors->size(); ++i)
                put(" " + IntField(static_cast<long long>(i + 1), 10) + "  " + ExponentField((*errors)[i], 12, 5));
        if (!r.convergenceNotice.empty())
            put(" " + r.convergenceNotice);
    }

    // 11. Stage times.
    empty(2);
    put(" *** 計算時間 (s) ***");
    empty();
    const char* labels[] = {"モデルの読み込み", "静磁場の計算", "係数行列の作成", "磁気モーメントの計算",
                            "磁束密度の計算", "電磁力の計算", "磁気力の計算", "力の計算"};
    for (int k = 1; k <= 8; ++k)
        put(text::padToWidth(labels[k - 1], 20) + "     " + FixedField(r.stageTime[static_cast<std::size_t>(k)], 10, 2));
    put(text::padToWidth("その他", 20) + "     " + FixedField(0.0, 10, 2));
    put(text::padToWidth("合計", 20) + "     " + FixedField(r.totalTime, 10, 2));
    if (file_)
        std::fflush(file_);
}

} // namespace kv::solver
