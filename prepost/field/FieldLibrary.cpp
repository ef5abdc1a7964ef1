#include "prepost/field/FieldLibrary.h"

#include "platform/io/Files.h"
#include "prepost/field/FieldMessages.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

namespace kv::prepost {
namespace {

struct ProcessBinding {
    std::mutex lock;
    std::optional<std::filesystem::path> folder;
    BcalEntry entry = nullptr;
};

ProcessBinding& binding()
{
    static ProcessBinding b;
    return b;
}

/// One slice of the points through one call: the model arrays are shared read-only, the
/// point arrays are the slice's own.
void callSlice(BcalEntry entry, const FieldRequest& q, std::span<const Point3> points, std::span<Point3> out)
{
    const auto n = static_cast<std::int32_t>(points.size());
    std::vector<double> x(points.size()), y(points.size()), z(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
        z[i] = points[i].z;
    }
    entry(&q.nodeCount, &q.elementCount, &q.groupCount, &q.materialCount, &q.planeCount, q.nodeNumber.data(),
          q.nodeX.data(), q.nodeY.data(), q.nodeZ.data(), q.elementMaterial.data(), q.elementGroup.data(),
          q.elementType.data(), q.elementNodes.data(), q.elementCentreX.data(), q.elementCentreY.data(),
          q.elementCentreZ.data(), q.groupCurrentX.data(), q.groupCurrentY.data(), q.groupCurrentZ.data(),
          q.planeNumber.data(), q.planeType.data(), q.planePointX.data(), q.planePointY.data(),
          q.planePointZ.data(), q.planeNormalX.data(), q.planeNormalY.data(), q.planeNormalZ.data(),
          q.momentX.data(), q.momentY.data(), q.momentZ.data(), q.faceCharge.data(), q.materialKind.data(), &n,
          x.data(), y.data(), z.data());
    for (std::size_t i = 0; i < points.size(); ++i)
        out[i] = {x[i] * kFieldInvMu0, y[i] * kFieldInvMu0, z[i] * kFieldInvMu0};
}

} // namespace

FieldLibraryBinding openFieldLibrary(const std::filesystem::path& file)
{
    FieldLibraryBinding b;
    if (!file.is_absolute()) {
        b.error = file.string() + ": not an absolute path";
        return b;
    }
    // RTLD_LOCAL: the library's own copies of the solver code stay private to it.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        b.error = why ? why : file.string() + ": cannot be loaded";
        return b;
    }
    ::dlerror();
    void* symbol = ::dlsym(handle, "BCAL");
    if (!symbol) {
        const char* why = ::dlerror();
        b.error = why ? why : file.string() + ": no entry BCAL";
        ::dlclose(handle);
        return b;
    }
    b.entry = reinterpret_cast<BcalEntry>(symbol);
    return b;
}

void setFieldLibraryFolder(std::filesystem::path folder)
{
    ProcessBinding& b = binding();
    std::lock_guard guard(b.lock);
    if (b.folder != folder)
        b.entry = nullptr; // a library bound from elsewhere stays loaded but is not used
    b.folder = std::move(folder);
}

std::filesystem::path fieldLibraryFolder()
{
    ProcessBinding& b = binding();
    std::lock_guard guard(b.lock);
    return b.folder ? *b.folder : io::programFolder();
}

BcalEntry boundBcal(std::string* why)
{
    ProcessBinding& b = binding();
    std::lock_guard guard(b.lock);
    if (b.entry)
        return b.entry;
    const std::filesystem::path folder = b.folder ? *b.folder : io::programFolder();
    FieldLibraryBinding opened = openFieldLibrary(std::filesystem::absolute(folder) / kFieldLibraryFile);
    if (!opened.entry && why)
        *why = opened.error;
    b.entry = opened.entry;
    return b.entry;
}

FieldEvaluation evaluateField(const FieldRequest& request, std::span<const Point3> points, std::vector<Point3>& h,
                              int threads, std::string* detail)
{
    BcalEntry entry = boundBcal(detail);
    if (!entry)
        return FieldEvaluation::LibraryMissing;
    return evaluateFieldWith(entry, request, points, h, threads, detail);
}

FieldEvaluation evaluateFieldWith(BcalEntry entry, const FieldRequest& request, std::span<const Point3> points,
                                  std::vector<Point3>& h, int threads, std::string* detail)
{
    h.assign(points.size(), Point3{});
    if (!entry) {
        if (detail)
            *detail = "no field library entry";
        return FieldEvaluation::LibraryMissing;
    }
    if (auto problem = checkFieldRequest(request)) {
        if (detail)
            *detail = *problem;
        return FieldEvaluation::Refused;
    }
    if (points.empty())
        return FieldEvaluation::Done;

    // The library rebuilds the model on every call, so a slice must be long enough for
    // its points to outweigh that set-up.
    constexpr std::size_t kMinPointsPerCall = 256;
    std::size_t slices = threads > 0 ? static_cast<std::size_t>(threads)
                                     : std::max(1u, std::thread::hardware_concurrency());
    slices = std::clamp<std::size_t>(std::min(slices, points.size() / kMinPointsPerCall), 1, points.size());
    // Memory for the slices' point arrays may run out on a huge request; that is reported
    // like any request the library cannot take, never thrown out of a worker thread.
    std::atomic<bool> exhausted = false;
    const auto slice = [&](std::size_t first, std::size_t count) {
        try {
            callSlice(entry, request, points.subspan(first, count), std::span<Point3>(h).subspan(first, count));
        } catch (const std::bad_alloc&) {
            exhausted = true;
        }
    };
    if (slices == 1) {
        slice(0, points.size());
    } else {
        std::vector<std::jthread> workers;
        const std::size_t per = (points.size() + slices - 1) / slices;
        for (std::size_t first = 0; first < points.size(); first += per)
            workers.emplace_back(slice, first, std::min(per, points.size() - first));
    }
    if (exhausted) {
        if (detail)
            *detail = "not enough memory for " + std::to_string(points.size()) + " points";
        return FieldEvaluation::Refused;
    }
    for (std::size_t i = 0; i < h.size(); ++i) {
        if (!std::isfinite(h[i].x) || !std::isfinite(h[i].y) || !std::isfinite(h[i].z)) {
            if (detail)
                *detail = "the field at point " + std::to_string(i + 1) + " is not finite";
            return FieldEvaluation::NotFinite;
        }
    }
    return FieldEvaluation::Done;
}

} // namespace kv::prepost
