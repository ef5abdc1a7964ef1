#include "prepost/field/FieldAlongLine.h"

#include "platform/text/Numbers.h"
#include "prepost/field/AxisScaling.h"
#include "prepost/field/FieldLibrary.h"
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FieldPointLocation.h"
#include "prepost/field/FieldRequestPacking.h"
#include "prepost/model/ResultsOwnership.h"

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::prepost {
namespace {

Point3 readPoint(const std::string& x, const std::string& y, const std::string& z)
{
    return {text::leadingNumber(x), text::leadingNumber(y), text::leadingNumber(z)};
}

bool finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
double squared(const Point3& p) { return p.x * p.x + p.y * p.y + p.z * p.z; }
double project(const Point3& u, const Point3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

const char* const kAxisNames[] = {"Position", "X", "Y", "Z"};
const char* const kHNames[] = {"H", "Hx", "Hy", "Hz"};
const char* const kBNames[] = {"B", "Bx", "By", "Bz"};

LineGraphResult stopWith(const CodedMessage& m)
{
    LineGraphResult r;
    r.message = m;
    return r;
}

/// M at a point on element faces, where it jumps: the mean of the moments of the elements
/// around the point (no moment outside every element), found a short step away from it in
/// the eight diagonal directions. With the library's field at the point (the mean of its two
/// sides across a face) it gives the mean of B on the two sides. Nothing when every step lands
/// on a face again, or one lands in an element without a moment.
std::optional<Point3> momentAroundFacePoint(ModelStore& store, const Point3& p, bool useMoments)
{
    // Ten times the band that counts as a face: every step leaves a face plane.
    constexpr double step = 1e-5;  // m
    Point3 sum{};
    int found = 0;
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            for (int sz : {-1, 1}) {
                Point3 m{p.x + sx * step, p.y + sy * step, p.z + sz * step};
                const FieldPointStatus status = LocateFieldPoint(store, m, useMoments);
                if (status == FieldPointStatus::NoMoment)
                    return std::nullopt;
                if (status == FieldPointStatus::OnSurface)
                    continue;
                sum = {sum.x + m.x, sum.y + m.y, sum.z + m.z};
                ++found;
            }
    if (found == 0)
        return std::nullopt;
    return Point3{sum.x / found, sum.y / found, sum.z / found};
}

/// "No. 3, 4, 21" for up to twelve point numbers (1-based), then "… (n 点)".
std::string pointList(const std::vector<std::size_t>& points)
{
    std::string out = "No.";
    for (std::size_t i = 0; i < points.size() && i < 12; ++i)
        out += (i ? ", " : " ") + std::to_string(points[i] + 1);
    if (points.size() > 12)
        out += ", …（" + std::to_string(points.size()) + " 点）";
    return out;
}

/// The notice of a graph with points on element faces: which took the mean of the two sides
/// and which the value of the point before them.
CodedMessage facePointNotice(const std::vector<std::size_t>& averaged, const std::vector<std::size_t>& filled)
{
    std::string text = "要素の面の上にある点があります。";
    if (!averaged.empty())
        text += "\n" + pointList(averaged) + "：面の両側の要素の磁化の平均から磁束密度を求めました。";
    if (!filled.empty())
        text += "\n" + pointList(filled) + "：両側の磁化が分からないので、前の点の値で補いました。";
    return {"IK942", text, kGraphCaption};
}

} // namespace

std::int16_t dominantAxis(const Point3& v)
{
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax > 100 * ay && ax > 100 * az)
        return 1;
    if (ay > 100 * az && ay > 100 * ax)
        return 2;
    if (az > 100 * ax && az > 100 * ay)
        return 3;
    return 0;
}

LineGraphResult computeFieldAlongLine(ModelStore& store, FieldRequest& request, const GraphLineInputs& in,
                                      const std::function<void()>& onComputing, int threads)
{
    if (!PackFieldRequest(store, request))
        return {};
    // Decided once for the whole line: the packing left the moments out on the same rule.
    const bool useMoments = resultsBelongToModel(store);

    // Division count + 1 points; a count that does not fit, or more points than memory
    // comfortably holds, is as abnormal as too few.
    const std::optional<std::int32_t> rounded = text::roundToInt32(text::leadingNumber(in.pointNumb) + 1);
    if (!rounded || *rounded < 2 || *rounded > kMaxGraphPoints)
        return stopWith(fieldmsg::UK193);
    const std::int32_t count = *rounded;

    const Point3 start = readPoint(in.startX, in.startY, in.startZ);
    const Point3 stop = readPoint(in.stopX, in.stopY, in.stopZ);
    const Point3 d{stop.x - start.x, stop.y - start.y, stop.z - start.z};
    if (!finite(start) || !finite(stop) || !std::isfinite(squared(d)))
        return stopWith(fieldmsg::badInput(kGraphCaption));
    if (squared(d) == 0.0)
        return stopWith(fieldmsg::UK194);
    const double steps = count - 1;
    const Point3 s{d.x / steps, d.y / steps, d.z / steps};

    const Point3 v = readPoint(in.vectX, in.vectY, in.vectZ);
    if (!finite(v) || !std::isfinite(squared(v)))
        return stopWith(fieldmsg::badInput(kGraphCaption));
    if (squared(v) == 0.0)
        return stopWith(fieldmsg::UK195);
    const double length = std::sqrt(squared(v));
    const Point3 u{v.x / length, v.y / length, v.z / length};

    const auto n = static_cast<std::size_t>(count);
    std::vector<Point3> points(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k);
        points[k] = {t * s.x + start.x, t * s.y + start.y, t * s.z + start.z};
    }

    if (onComputing)
        onComputing();
    std::vector<Point3> h;
    LineGraphResult result;
    switch (evaluateField(request, points, h, threads, &result.detail)) {
    case FieldEvaluation::Done:
        break;
    case FieldEvaluation::LibraryMissing: // nothing computed: the last graph stays whole
        result.message = fieldmsg::libraryMissing(kGraphCaption);
        return result;
    case FieldEvaluation::Refused:
    case FieldEvaluation::NotFinite:
        result.message = fieldmsg::notComputable(kGraphCaption);
        return result;
    }

    // From here the previous graph is replaced, as far as this press gets.
    GraphSettings& g = store.graph;
    g.dataX.assign(n + 1, 0.0);
    g.dataY.assign(n + 1, 0.0);
    g.axisMode = dominantAxis(s);
    const double reciprocal = 1.0 / steps;
    for (std::size_t k = 0; k < n; ++k) {
        const Point3& p = points[k];
        g.dataX[k + 1] = g.axisMode == 0 ? static_cast<double>(k) * reciprocal
                        : g.axisMode == 1 ? p.x
                        : g.axisMode == 2 ? p.y
                                          : p.z;
    }
    g.component = dominantAxis(u);
    g.dataCount = count;
    result.show.xLabel = kAxisNames[g.axisMode];
    result.show.yLabel = (in.fieldH ? kHNames : kBNames)[g.component];
    if (in.fieldH) {
        for (std::size_t k = 0; k < n; ++k)
            g.dataY[k + 1] = project(u, h[k]);
    } else {
        // Points on element faces take the mean of the moments around them; where none can
        // be found they take the value of the nearest point before them that has one (a run
        // at the start that of the first such point), and the notice says which is which.
        std::vector<std::int16_t> unknown(n, 0);
        std::vector<std::size_t> averaged, filled;
        for (std::size_t k = 0; k < n; ++k) {
            Point3 m = points[k];
            const FieldPointStatus status = LocateFieldPoint(store, m, useMoments);
            if (status == FieldPointStatus::NoMoment) {
                result.message = fieldmsg::UK932;
                return result;
            }
            if (status == FieldPointStatus::OnSurface) {
                const std::optional<Point3> around = momentAroundFacePoint(store, points[k], useMoments);
                if (!around) {
                    unknown[k] = 1;
                    filled.push_back(k);
                    g.dataY[k + 1] = 0.0;
                    continue;
                }
                m = *around;
                averaged.push_back(k);
            }
            const Point3 b{(h[k].x + m.x) * kFieldMu0, (h[k].y + m.y) * kFieldMu0, (h[k].z + m.z) * kFieldMu0};
            g.dataY[k + 1] = project(u, b);
        }
        std::size_t first = 0;
        while (first < n && unknown[first])
            ++first;
        if (first == n) {
            result.message = fieldmsg::UK934;
            return result;
        }
        for (std::size_t k = 0; k < first; ++k)
            g.dataY[k + 1] = g.dataY[first + 1];
        for (std::size_t k = first + 1; k < n; ++k)
            if (unknown[k])
                g.dataY[k + 1] = g.dataY[k];
        if (!averaged.empty() || !filled.empty())
            result.notice = facePointNotice(averaged, filled);
    }

    const std::span<const double> xs(g.dataX.data() + 1, n), ys(g.dataY.data() + 1, n);
    const AxisScale ax = AutoScaleAxis(xs), ay = AutoScaleAxis(ys);
    g.xMin = ax.minimum, g.xMax = ax.maximum, g.xStep = ax.gridStep, g.xLabelStep = ax.labelStep;
    g.xExponent = ax.exponent;
    g.yMin = ay.minimum, g.yMax = ay.maximum, g.yStep = ay.gridStep, g.yLabelStep = ay.labelStep;
    g.yExponent = ay.exponent;

    if (fieldLeavesMagnetisationOut(store))
        result.show.note = kSourcesOnlyNote;
    result.show.title = g.title;
    result.show.caption = g.caption;
    result.show.comment = g.comment;
    result.show.inputs = in;
    result.computed = true;
    return result;
}

} // namespace kv::prepost
