// Speed of the field library through its entry, as the pre/post-processor calls it.
//   BM_BcalSetUp/<elements>/<planes>: one point per call, so the rebuilt model data, element
//     geometry and symmetry tables dominate.
//   BM_BcalPoints/<elements>/<points>: a graph line's worth of points in one call.
// Models are meshes of magnetised hexahedra, compound boxes with face charges and current
// boxes (see meshRequest). Single thread: the library starts none.
#include "FieldDll/FieldRequest.h"
#include "testsupport/FieldModels.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using kv::fielddll::FieldRequest;
using kv::solver::Vec3;

BcalEntry bcal()
{
    static BcalEntry entry = [] {
        void* h = dlopen(KV_BIN_DIR "/libHestor40.so", RTLD_NOW | RTLD_LOCAL);
        if (!h)
            std::abort();
        return reinterpret_cast<BcalEntry>(dlsym(h, "BCAL"));
    }();
    return entry;
}

/// A row of `n` box elements cycling through the three source kinds, with `planes` planes.
FieldRequest meshRequest(int n, int planes)
{
    FieldRequest q;
    q.elementCount = n;
    q.groupCount = 2;
    q.materialCount = 2;
    q.materialKind = {3, 1};
    q.groupCurrentX = {0, 0};
    q.groupCurrentY = {0, 1e6};
    q.groupCurrentZ = {0, 0};
    for (int e = 0; e < n; ++e) {
        const auto c = kv::solver::testing::BoxCorners({0.011 * e, 0, 0}, {0.011 * e + 0.01, 0.01, 0.01});
        for (int s = 1; s <= 8; ++s) {
            q.nodeNumber.push_back(++q.nodeCount);
            q.nodeX.push_back(c[s].x);
            q.nodeY.push_back(c[s].y);
            q.nodeZ.push_back(c[s].z);
            q.elementNodes.push_back(q.nodeCount);
        }
        const int kind = e % 3;
        q.elementType.push_back(kind == 0 ? 1 : kind == 1 ? 8 : 4);
        q.elementMaterial.push_back(kind == 2 ? 2 : 1);
        q.elementGroup.push_back(kind == 2 ? 2 : 1);
        q.elementCentreX.push_back(0);
        q.elementCentreY.push_back(0);
        q.elementCentreZ.push_back(0);
        q.momentX.push_back(0.1);
        q.momentY.push_back(0.0);
        q.momentZ.push_back(1.0);
        for (int f = 1; f <= 6; ++f)
            q.faceCharge.push_back(0.1 * f - 0.3);
    }
    q.planeCount = planes;
    for (int p = 0; p < std::max(planes, 1); ++p) {
        q.planeNumber.push_back(p + 1);
        q.planeType.push_back(p % 2);
        q.planePointX.push_back(-0.01 * p);
        q.planePointY.push_back(-0.02);
        q.planePointZ.push_back(-0.03 * p);
        q.planeNormalX.push_back(p == 0 ? 1.0 : 0.0);
        q.planeNormalY.push_back(p == 1 ? 1.0 : 0.0);
        q.planeNormalZ.push_back(p >= 2 ? 1.0 : 0.0);
    }
    return q;
}

void setPoints(FieldRequest& q, int n)
{
    q.pointCount = n;
    q.pointX.resize(n);
    q.pointY.resize(n);
    q.pointZ.resize(n);
}

void fillPoints(FieldRequest& q)
{
    for (int k = 0; k < q.pointCount; ++k) {
        q.pointX[k] = 0.3 * std::sin(1.3 * k + 0.1);
        q.pointY[k] = 0.05 + 0.1 * std::cos(0.7 * k);
        q.pointZ[k] = 0.02 + 0.1 * std::sin(0.37 * k);
    }
}

void BM_BcalSetUp(benchmark::State& state)
{
    FieldRequest q = meshRequest(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    setPoints(q, 1);
    for (auto _ : state) {
        fillPoints(q);
        kv::fielddll::CallBcal(bcal(), q);
        benchmark::DoNotOptimize(q.pointX[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BcalSetUp)->ArgsProduct({{100, 1000, 4000}, {0, 1, 3}})->Unit(benchmark::kMillisecond);

void BM_BcalPoints(benchmark::State& state)
{
    FieldRequest q = meshRequest(static_cast<int>(state.range(0)), 0);
    setPoints(q, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        fillPoints(q);
        kv::fielddll::CallBcal(bcal(), q);
        benchmark::DoNotOptimize(q.pointX[0]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_BcalPoints)->ArgsProduct({{100, 1000}, {1, 101, 1001}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
