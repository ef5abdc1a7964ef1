// The books a field probe keeps between recording, evaluating and replaying: which requests
// share a slot, what truncating a batch keeps, and the replays it refuses. An evaluation that
// echoes its points stands in for the field, so every value names the point it came from.
#include "Solver/moment/FieldProbe.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kv::solver {
namespace {

/// The point itself, shifted by 100 in x where the masked field was asked for. Keeps the
/// points of its last evaluation.
struct EchoEvaluation final : ProbeEvaluation {
    std::vector<Vec3> evaluated;
    int calls = 0;

    static Vec3 echo(const Vec3& p, bool masked) { return p + Vec3{masked ? 100.0 : 0.0, 0, 0}; }

    void evaluate(std::span<const Vec3> points, std::span<const std::uint8_t> masked, std::span<Vec3> values,
                  const RunControl*) override
    {
        ++calls;
        evaluated.assign(points.begin(), points.end());
        for (std::size_t k = 0; k < points.size(); ++k)
            values[k] = echo(points[k], masked[k] != 0);
    }
};

// Tolerance 1e-9: `nearA` is within it of `a`, `farA` is not.
const Vec3 a{0.1, 0.2, 0.3}, nearA{0.1 + 4e-10, 0.2, 0.3 - 3e-10}, farA{0.1 + 1e-6, 0.2, 0.3};
const Vec3 b{-0.4, 0.5, 0.6}, c{0.7, -0.8, 0.9}, nearC{0.7, -0.8 + 5e-10, 0.9}, d{1.0, 1.1, -1.2};

NearPoints sharing() { return NearPoints(1e-9, 1e-3); }

Vec3 ask(FieldProbe& probe, const Vec3& p, bool masked) { return masked ? probe.masked(p) : probe.all(p); }

TEST(FieldProbe, onlyMaskedRequestsWithinTheToleranceShareASlot)
{
    struct Request {
        Vec3 at;
        bool masked;
        int reads; ///< the request whose point is evaluated for this one
    };
    struct Case {
        const char* name;
        bool shared;
        std::vector<Request> requests;
    };
    const Case cases[] = {
        {"masked within the tolerance", true, {{a, true, 0}, {nearA, true, 0}, {a, true, 0}}},
        {"masked beyond the tolerance", true, {{a, true, 0}, {farA, true, 1}}},
        {"all sources, never shared", true, {{a, false, 0}, {a, false, 1}}},
        {"all sources, then masked at the same point", true, {{a, false, 0}, {a, true, 1}, {nearA, true, 1}}},
        {"masked, then all sources at the same point", true, {{a, true, 0}, {a, false, 1}, {nearA, true, 0}}},
        {"no lookup given", false, {{a, true, 0}, {a, true, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EchoEvaluation echo;
        RunControl run;
        FieldProbe probe(echo, &run, k.shared ? std::optional(sharing()) : std::nullopt);
        probe.record();
        for (const Request& r : k.requests)
            EXPECT_EQ(ask(probe, r.at, r.masked), Vec3{});
        EXPECT_EQ(probe.pointCount(), k.requests.size()) << "a shared point counts once per request";
        probe.evaluate(run);
        std::vector<Vec3> slots;
        for (std::size_t i = 0; i < k.requests.size(); ++i)
            if (k.requests[i].reads == static_cast<int>(i))
                slots.push_back(k.requests[i].at);
        EXPECT_EQ(echo.evaluated, slots);
        probe.replay();
        for (const Request& r : k.requests)
            EXPECT_EQ(ask(probe, r.at, r.masked), EchoEvaluation::echo(k.requests[r.reads].at, r.masked));
    }
}

TEST(FieldProbe, truncatingForgetsTheSlotsOnlyTheDroppedRequestsRead)
{
    // The requests after the cut open slot 2 (c) and share slots 0 (a) and 2 (c). After the cut
    // a request near c must get a slot of its own: the dropped slot 2 now belongs to d.
    EchoEvaluation echo;
    RunControl run;
    FieldProbe probe(echo, &run, sharing());
    probe.record();
    probe.masked(a);
    probe.masked(b);
    const std::size_t cut = probe.pointCount();
    probe.masked(c);
    probe.masked(nearA);
    probe.masked(nearC);
    ASSERT_EQ(probe.pointCount(), 5u);
    probe.truncate(cut);
    EXPECT_EQ(probe.pointCount(), cut);
    EXPECT_FALSE(probe.overflowed());

    const Vec3 asked[] = {d, nearC, nearA};
    for (const Vec3& p : asked)
        probe.masked(p);
    probe.evaluate(run);
    EXPECT_EQ(echo.evaluated, (std::vector<Vec3>{a, b, d, nearC})) << "a kept slot is still shared";
    probe.replay();
    const Vec3 replayed[] = {a, b, d, nearC, nearA};
    const Vec3 reads[] = {a, b, d, nearC, a};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(probe.masked(replayed[i]), EchoEvaluation::echo(reads[i], true)) << "request " << i;
}

TEST(FieldProbe, aReplayOutOfStepWithTheRecordingThrows)
{
    struct Case {
        const char* name;
        bool evaluated;
        std::vector<std::pair<Vec3, bool>> replayed; ///< the last one is out of step
    };
    const Case cases[] = {
        {"another point", true, {{a, true}, {nearA, false}}},
        {"the other field", true, {{a, true}, {b, true}}},
        {"more requests than recorded", true, {{a, true}, {b, false}, {a, true}}},
        {"before evaluation", false, {{a, true}}},
    };
    for (const bool shared : {false, true})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (shared ? ", shared" : ""));
            EchoEvaluation echo;
            RunControl run;
            FieldProbe probe(echo, &run, shared ? std::optional(sharing()) : std::nullopt);
            probe.record();
            probe.masked(a);
            probe.all(b);
            if (k.evaluated)
                probe.evaluate(run);
            probe.replay();
            for (std::size_t i = 0; i + 1 < k.replayed.size(); ++i)
                ask(probe, k.replayed[i].first, k.replayed[i].second);
            EXPECT_THROW(ask(probe, k.replayed.back().first, k.replayed.back().second), std::logic_error);
        }
}

TEST(FieldProbe, directEvaluatesEachRequestAloneAndNotesNothing)
{
    EchoEvaluation echo;
    RunControl run;
    FieldProbe probe(echo, &run, sharing());
    EXPECT_EQ(probe.masked(a), EchoEvaluation::echo(a, true));
    EXPECT_EQ(probe.masked(nearA), EchoEvaluation::echo(nearA, true)) << "nothing shared outside a batch";
    EXPECT_EQ(probe.all(b), EchoEvaluation::echo(b, false));
    EXPECT_EQ(echo.calls, 3);
    EXPECT_EQ(probe.pointCount(), 0u);

    run.stopRequested = 1;
    EXPECT_THROW(probe.all(b), StopRequested);
    EXPECT_EQ(echo.calls, 3) << "a stop is seen before evaluating";
}

} // namespace
} // namespace kv::solver
