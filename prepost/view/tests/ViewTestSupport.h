#pragma once
// Recording canvases and primitive filters shared by the view tests.
#include "prepost/model/Messages.h"
#include "prepost/view/DrawCanvas.h"
#include "platform/draw/RecordingSurface.h"

#include <cmath>
#include <vector>

namespace kv::prepost::test {

using draw::Primitive;

/// A 600 × 400 pixel recording surface (9000 × 6000 twips) with its canvas and sink.
struct Recorder {
    draw::RecordingSurface surface{600, 400};
    RecordingMessageSink messages;
    Canvas window() { return {surface, DrawTarget::Window, messages}; }
    Canvas page() { return {surface, DrawTarget::Page, messages}; }

    std::vector<Primitive> of(Primitive::Kind kind) const
    {
        std::vector<Primitive> out;
        for (const Primitive& p : surface.primitives())
            if (p.kind == kind)
                out.push_back(p);
        return out;
    }
    std::vector<Primitive> lines() const { return of(Primitive::Kind::Line); }
    std::vector<Primitive> circles() const { return of(Primitive::Kind::Circle); }
    std::vector<Primitive> points() const { return of(Primitive::Kind::Point); }
    /// True when every recorded coordinate is a finite number.
    bool allFinite() const
    {
        for (const Primitive& p : surface.primitives())
            for (const draw::PointF& q : p.points)
                if (!std::isfinite(q.x) || !std::isfinite(q.y))
                    return false;
        return true;
    }
};

inline bool near(draw::PointF a, double x, double y, double tol = 1e-3)
{
    return std::fabs(a.x - x) <= tol && std::fabs(a.y - y) <= tol;
}

} // namespace kv::prepost::test
