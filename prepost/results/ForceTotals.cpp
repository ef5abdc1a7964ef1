#include "prepost/results/ForceTotals.h"

#include "platform/text/Numbers.h"
#include "prepost/results/TableAccess.h"

namespace kv::prepost {

using results_detail::entryOr;
using results_detail::flagSet;

const VectorSet* forceRecordOf(const ResultSets& r, int kind)
{
    switch (kind) {
    case 0: return &r.totalForce;
    case 1: return &r.emForce;
    case 2: return &r.mmForce;
    default: return nullptr;
    }
}

const ForceResultList* forceResultListOf(const AnalysisConditions& a, int kind)
{
    switch (kind) {
    case 0: return &a.totalForceResults;
    case 1: return &a.emForceResults;
    case 2: return &a.mmForceResults;
    default: return nullptr;
    }
}

namespace {

template <class Selects>
ForceTotals sumForces(const ModelStore& store, int kind, const Point3& o, Selects selects)
{
    ForceTotals t;
    const VectorSet* f = forceRecordOf(store.results, kind);
    if (!f)
        return t;
    const ElementTable& el = store.elements;
    // 32-bit index: element numbers beyond 32,767 are summed like the others.
    for (std::int32_t i = 1; i <= f->count; ++i) {
        if (!flagSet(f->present, i) || i > el.count || !selects(i) || !flagSet(el.live, i))
            continue;
        const double fx = entryOr(f->x, i), fy = entryOr(f->y, i), fz = entryOr(f->z, i);
        t.Fx += fx;
        t.Fy += fy;
        t.Fz += fz;
        const Point3 c = entryOr(el.centre, i);
        const double dx = c.x - o.x, dy = c.y - o.y, dz = c.z - o.z;
        t.Tx += dy * fz - dz * fy;
        t.Ty += dz * fx - dx * fz;
        t.Tz += dx * fy - dy * fx;
    }
    return t;
}

} // namespace

ForceTotals SumForcesByGroup(const ModelStore& store, int kind, std::int32_t group, const Point3& origin)
{
    return sumForces(store, kind, origin, [&](std::int32_t i) { return entryOr(store.elements.group, i) == group; });
}

ForceTotals SumForcesByMaterial(const ModelStore& store, int kind, std::int32_t material, const Point3& origin)
{
    return sumForces(store, kind, origin,
                     [&](std::int32_t i) { return entryOr(store.elements.material, i) == material; });
}

std::string forceText(double value)
{
    return text::generalSingle(value);
}

ForceTable buildForceTable(const ModelStore& store, int kind, const Point3& origin)
{
    ForceTable table;
    const ForceResultList* list = forceResultListOf(store.analysis, kind);
    const GroupList empty;
    const GroupList& targets = list ? list->groups : empty;
    const bool byMaterial = targets.byMaterial == 1;
    table.header = {byMaterial ? "材質" : "グループ", "FX  (N)", "FY  (N)", "FZ  (N)", "TX  (Nm)", "TY  (Nm)", "TZ  (Nm)"};

    const std::int32_t n = targets.count > 0 ? targets.count : 0;
    const std::int32_t dataRows = n >= 10 ? n : 10;
    table.rows.assign(static_cast<std::size_t>(dataRows), std::vector<std::string>(7));
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t e = entryOr(targets.list, i);
        auto& row = table.rows[static_cast<std::size_t>(i - 1)];
        ForceTotals t;
        if (byMaterial) {
            row[0] = entryOr(store.materials.name, e);
            t = SumForcesByMaterial(store, kind, e, origin);
        } else {
            row[0] = std::to_string(e);
            t = SumForcesByGroup(store, kind, e, origin);
        }
        const double v[6] = {t.Fx, t.Fy, t.Fz, t.Tx, t.Ty, t.Tz};
        for (int c = 0; c < 6; ++c) {
            row[static_cast<std::size_t>(c + 1)] = forceText(v[c]);
            // The totals add the computed values, not their rounded texts, so they agree
            // with the solver's sums to every digit shown.
            table.totals[static_cast<std::size_t>(c)] += v[c];
        }
    }
    return table;
}

} // namespace kv::prepost
