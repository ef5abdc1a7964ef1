#include "Solver/modelfile/Matereal.h"

#include "Solver/core/ComModul.h"
#include "Solver/core/MaterialLookup.h"

#include <algorithm>
#include <map>
#include <utility>

namespace kv::solver {

const char* MaterialNoticeCode(int index)
{
    static const char* const codes[] = {"UA300", "UA301", "UA302", "UA303", "UA304",
                                        "UA305", "EA300", "UA306", "UA307"};
    return index >= 0 && index <= 8 ? codes[index] : "";
}

int CurveStore::append(double px, double py, short pflag)
{
    x.push_back(px);
    y.push_back(py);
    flag.push_back(pflag);
    return ++pointCount;
}

void CurveStore::truncate(int count)
{
    pointCount = count;
    x.resize(count + 1);
    y.resize(count + 1);
    flag.resize(count + 1);
}

int SortCurvePoints(CurveStore& store, int n, int s)
{
    if (n <= 1)
        return n;
    auto& x = store.x;
    auto& y = store.y;
    const int e = s + n - 1;
    // Stable, so the points of equal abscissa keep their file order and their mean is summed
    // in that order.
    std::vector<std::pair<double, double>> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        points[static_cast<std::size_t>(i)] = {x[s + i], y[s + i]};
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < n; ++i) {
        x[s + i] = points[static_cast<std::size_t>(i)].first;
        y[s + i] = points[static_cast<std::size_t>(i)].second;
    }
    bool anyRun = false;
    for (int i = s; i < e && !anyRun; ++i)
        anyRun = x[i + 1] == x[i];
    if (!anyRun)
        return n;
    int out = s;
    for (int i = s; i <= e;) {
        int j = i;
        double sum = 0.0;
        while (j <= e && x[j] == x[i])
            sum += y[j++];
        const double mean = sum / static_cast<double>(j - i);
        x[out] = x[i];
        y[out] = mean;
        ++out;
        i = j;
    }
    return out - s;
}

namespace {

void setKnot(SplineTables& t, int i, double x, double a, double b, double c, double d)
{
    t.knotX[i] = x;
    t.a[i] = a;
    t.b[i] = b;
    t.c[i] = c;
    t.d[i] = d;
}

void buildThreeKnots(const CurveStore& store, SplineTables& t, int s)
{
    const double* x = &store.x[s];
    const double* y = &store.y[s];
    const double h0 = x[1] - x[0], h1 = x[2] - x[1];
    const double m0 = (y[1] - y[0]) / h0, m1 = (y[2] - y[1]) / h1;
    const double c1 = 1.5 * (m1 - m0) / (x[2] - x[0]);
    setKnot(t, s, x[0], y[0], h0 * c1 * -0.3333333333333333 + m0, 0.0, c1 / (3.0 * h0));
    setKnot(t, s + 1, x[1], y[1], h1 * c1 * -0.6666666666666666 + m1, c1, -c1 / (3.0 * h1));
    setKnot(t, s + 2, x[2], y[2], t.b[s + 1], 0.0, 0.0);
}

// Natural spline by elimination of the tridiagonal system of the interior second-order
// coefficients; the sort guarantees every interval is positive, so no pivoting is needed.
void buildManyKnots(const CurveStore& store, SplineTables& t, int n, int s)
{
    const double* x = &store.x[s];
    const double* y = &store.y[s];
    std::vector<double> h(n - 1), r(n - 1), L(n - 1), E(n - 1), F(n - 1), c(n, 0.0);
    for (int j = 0; j <= n - 2; ++j) {
        h[j] = x[j + 1] - x[j];
        r[j] = (y[j + 1] - y[j]) / h[j] * 3.0;
    }
    L[1] = (x[2] - x[0]) * 2.0;
    E[1] = r[1] - r[0];
    for (int j = 2; j <= n - 2; ++j) {
        const double D = (x[j + 1] - x[j - 1]) * 2.0;
        L[j] = D - h[j - 1] * h[j - 1] / L[j - 1];
        E[j] = (r[j] - (h[j - 1] / L[j - 1]) * E[j - 1]) - r[j - 1];
    }
    F[n - 2] = E[n - 2];
    c[n - 2] = F[n - 2] / L[n - 2];
    for (int j = n - 3; j >= 1; --j) {
        F[j] = E[j] - (h[j] / L[j + 1]) * F[j + 1];
        c[j] = F[j] / L[j];
    }
    for (int j = 0; j <= n - 2; ++j)
        setKnot(t, s + j, x[j], y[j], (r[j] - (2.0 * c[j] + c[j + 1]) * h[j]) * 0.3333333333333333, c[j],
                (c[j + 1] - c[j]) / (h[j] * 3.0));
    setKnot(t, s + n - 1, x[n - 1], y[n - 1], t.b[s + n - 2], 0.0, 0.0);
}

} // namespace

int BuildCurveSplines(CurveStore& store, SplineTables& t, int n, int s)
{
    if (n <= 0)
        return n;
    n = SortCurvePoints(store, n, s);
    const double* x = &store.x[s];
    const double* y = &store.y[s];
    if (n == 1) {
        setKnot(t, s, x[0], y[0], 0.0, 0.0, 0.0);
    } else if (n == 2) {
        const double slope = (y[0] - y[1]) / (x[0] - x[1]);
        setKnot(t, s, x[0], y[0], slope, 0.0, 0.0);
        setKnot(t, s + 1, x[1], y[1], slope, 0.0, 0.0);
    } else if (n == 3) {
        buildThreeKnots(store, t, s);
    } else {
        buildManyKnots(store, t, n, s);
    }
    return n;
}

CurveValue EvalMaterialCurve(const MaterialEntry& m, const SplineTables& t, double x)
{
    if (m.hasCurve == 0)
        return {m.value, 0.0};
    const int s = m.curveStart;
    const int e = s + m.curveLength - 1;
    if (e <= s)
        return {};
    int i = s;
    while (i <= e && !(x < t.knotX[i]))
        ++i;
    if (i == s) {
        const double u = x - t.knotX[s];
        return {u * t.b[s] + t.a[s], t.b[s]};
    }
    if (i > e) {
        const double u = x - t.knotX[e];
        return {u * t.b[e] + t.a[e], t.b[e]};
    }
    const int j = i - 1;
    const double u = x - t.knotX[j];
    const double w = t.d[j] * u;
    return {((t.c[j] + w) * u + t.b[j]) * u + t.a[j], (2.0 * t.c[j] + 3.0 * w) * u + t.b[j]};
}

CurveValue EvalMaterialCurve(const MaterialTable& table, int id, double x)
{
    const MaterialEntry* m = FindMaterial(table, id);
    return m ? EvalMaterialCurve(*m, table.spline, x) : CurveValue{};
}

void RepairCurveGaps(CurveStore& store, int s, int e, GapTest test)
{
    auto& x = store.x;
    auto& y = store.y;
    auto gap = [&](int i) { return test == GapTest::Flagged ? store.flag[i] == 1 : y[i] == 0.0; };

    int first = s;
    if (gap(s)) {
        int j = s;
        while (j <= e && gap(j))
            ++j;
        if (j > e)
            return; // gaps only: nothing to take values from
        for (int r = s; r < j; ++r)
            y[r] = y[j];
        first = j;
    }
    int last = e;
    if (gap(e)) {
        int j = e;
        while (gap(j))
            --j;
        for (int r = j + 1; r <= e; ++r)
            y[r] = y[j];
        last = j;
    }
    int i = first + 1;
    while (i < last) {
        if (!gap(i)) {
            ++i;
            continue;
        }
        const int p = i - 1;
        while (i <= last && gap(i))
            ++i;
        if (i > last)
            break;
        const int q = i;
        if (x[p] == x[q]) {
            for (int r = p + 1; r < q; ++r)
                y[r] = y[q];
        } else {
            const double slope = (y[p] - y[q]) / (x[p] - x[q]);
            const double intercept = (x[q] * y[p] - x[p] * y[q]) / (x[q] - x[p]);
            for (int r = p + 1; r < q; ++r)
                y[r] = x[r] * slope + intercept;
        }
        i = q + 1;
    }
}

namespace {

void allocateSplines(SplineTables& t, int pointCount)
{
    const std::size_t size = static_cast<std::size_t>(pointCount) + 1;
    t.knotX.assign(size, 0.0);
    t.a.assign(size, 0.0);
    t.b.assign(size, 0.0);
    t.c.assign(size, 0.0);
    t.d.assign(size, 0.0);
}

// Splits a magnet's (H, B) points into the remanence B(0) and the curve of the induced part,
// in the same (|μ0·M|², H/M) form as the other curves.
void convertMagnetCurve(MaterialEntry& m, CurveStore& store, double remanence)
{
    const int s = m.curveStart;
    const int e = s + m.curveLength - 1;
    for (int i = s; i <= e; ++i) {
        const double t = (store.y[i] - kMu0 * store.x[i]) - remanence;
        store.y[i] = t != 0.0 ? (store.x[i] / t) * kMu0 : 0.0;
        store.x[i] = t * t;
    }
}

bool allAbscissaeZero(const CurveStore& store, int s, int e)
{
    for (int i = s; i <= e; ++i)
        if (store.x[i] != 0.0)
            return false;
    return true;
}

} // namespace

int PrepareMaterialCurves(MaterialTable& table, CurveStore& store, std::vector<MaterialNotice>& notices,
                          const std::function<void()>& poll)
{
    // The first material of each run is prepared; the others sharing the run copy it.
    std::map<int, int> preparedBy; // curveStart -> material
    auto curves = [&](auto&& body) {
        for (int k = 1; k <= table.materialCount; ++k)
            if (table.entry[k].hasCurve == 1)
                body(k, table.entry[k]);
    };
    auto firstOfRun = [&](int k, const MaterialEntry& m) {
        return preparedBy.try_emplace(m.curveStart, k).first->second == k;
    };
    curves([&](int k, MaterialEntry& m) {
        if (firstOfRun(k, m))
            RepairCurveGaps(store, m.curveStart, m.curveStart + m.curveLength - 1, GapTest::Flagged);
    });
    allocateSplines(table.spline, store.pointCount);
    curves([&](int k, MaterialEntry& m) {
        if (poll)
            poll();
        const int first = preparedBy.at(m.curveStart);
        if (first == k)
            m.curveLength = BuildCurveSplines(store, table.spline, m.curveLength, m.curveStart);
        else
            m.curveLength = table.entry[first].curveLength;
    });

    int noRemanence = 0;
    std::map<int, bool> withoutMagnetisation; // per run of a magnet curve
    curves([&](int k, MaterialEntry& m) {
        if (m.kind != 9 && m.kind != 10)
            return;
        const int first = preparedBy.at(m.curveStart);
        if (first == k) {
            if (poll)
                poll();
            const double remanence = EvalMaterialCurve(m, table.spline, 0.0).value;
            m.value = remanence;
            convertMagnetCurve(m, store, remanence);
            const int s = m.curveStart;
            const int e = s + m.curveLength - 1;
            RepairCurveGaps(store, s, e, GapTest::ZeroY);
            withoutMagnetisation[s] = remanence != 0.0 && allAbscissaeZero(store, s, e);
            m.curveLength = BuildCurveSplines(store, table.spline, m.curveLength, s);
        } else {
            m.value = table.entry[first].value;
            m.curveLength = table.entry[first].curveLength;
        }
        if (m.value == 0.0)
            noRemanence = k;
        else if (withoutMagnetisation[m.curveStart])
            notices.push_back({kMagnetCurveWithoutMagnetisation, MaterialNoticeCode(kMagnetCurveWithoutMagnetisation),
                               MaterialNameText(m)});
    });
    return noRemanence;
}

} // namespace kv::solver
