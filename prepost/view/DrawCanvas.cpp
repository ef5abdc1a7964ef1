#include "prepost/view/DrawCanvas.h"

#include <cfloat>
#include <cmath>
#include <iostream>

namespace kv::prepost {

CodedMessage failureMessage(const Canvas& canvas, const RoutineMessage& routine)
{
    if (canvas.isPage())
        return {routine.pageCode, kPrintFailedText, kPrintCaption};
    return {routine.windowCode, kDrawFailedText, routine.windowCaption};
}

void reportFailure(const Canvas& canvas, const RoutineMessage& routine, const std::string& detail)
{
    const CodedMessage m = failureMessage(canvas, routine);
    std::cerr << m.code << ": " << detail << '\n';
    canvas.messages.show(m);
}

std::optional<std::string> viewProblem(const ViewState& view)
{
    if (!std::isfinite(view.zoom) || !(view.zoom > 0))
        return "the zoom is not a finite positive number (zoom " + std::to_string(view.zoom) + ")";
    if (!std::isfinite(view.offsetX) || !std::isfinite(view.offsetY))
        return "the window offsets are not finite";
    for (const auto& row : view.matrix)
        for (double r : row)
            if (!std::isfinite(r))
                return "the view matrix is not finite (view angles " + std::to_string(view.angleX) + ", " +
                       std::to_string(view.angleY) + ", " + std::to_string(view.angleZ) + ")";
    return std::nullopt;
}

double toSingle(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        throw DrawFailure("window coordinate " + std::to_string(value) + " is beyond single precision");
    return static_cast<double>(static_cast<float>(value));
}

WindowPoint toSingle(WindowPoint p) { return {toSingle(p.x), toSingle(p.y)}; }

} // namespace kv::prepost
