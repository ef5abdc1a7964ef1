#pragma once
// Where a picture routine of the view draws and how it reports. One routine serves the main
// window and the printer page: the Canvas names the surface, which of the two it is (the
// twins differ in erasing, pen widths, draw mode and their messages) and where coded
// messages go. Window coordinates become single precision only when handed to the surface,
// and nothing that is not a finite single-precision number ever reaches it.
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"
#include "prepost/model/WindowTypes.h"
#include "prepost/view/ViewTransform.h"
#include "platform/draw/Surface.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace kv::prepost {

/// The surface of one drawing call, its kind and the message sink for its failures. Borrows
/// all three for the call.
struct Canvas {
    draw::Surface& surface;
    DrawTarget target;
    MessageSink& messages;
    bool isPage() const { return target == DrawTarget::Page; }
};

/// A failure inside a drawing routine (a coordinate beyond single precision, a number
/// outside its table, a degenerate view); the routine's trap turns it into its message.
class DrawFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The message of one routine: window caption and code, page code. The texts are fixed:
/// "描画に失敗しました" on the window, "印刷に失敗しました" under "印刷" on the page.
struct RoutineMessage {
    const char* windowCaption;
    const char* windowCode;
    const char* pageCode;
};

inline constexpr const char* kDrawFailedText = "描画に失敗しました";
inline constexpr const char* kPrintFailedText = "印刷に失敗しました";
inline constexpr const char* kPrintCaption = "印刷";

/// The coded message a routine shows on this canvas.
CodedMessage failureMessage(const Canvas& canvas, const RoutineMessage& routine);

/// Shows the routine's coded message; the detail (what failed) goes to the log (stderr).
void reportFailure(const Canvas& canvas, const RoutineMessage& routine, const std::string& detail);

/// Why the view cannot be drawn (zoom not a finite positive number, offsets or view matrix
/// not finite), or nothing when it can.
std::optional<std::string> viewProblem(const ViewState& view);

/// A window coordinate as the surface takes it, single precision; throws DrawFailure when it
/// is not finite or beyond the single range.
double toSingle(double value);
/// Both coordinates of a window point in single precision (DrawFailure as toSingle).
WindowPoint toSingle(WindowPoint p);

/// Runs `body` under the routine's trap: a DrawFailure or any std::exception ends it, what
/// was drawn stays, the routine's message is shown and the call returns normally. Returns
/// false when the body failed.
template <class Body>
bool runTrapped(const Canvas& canvas, const RoutineMessage& routine, Body&& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        reportFailure(canvas, routine, e.what());
        return false;
    }
}

} // namespace kv::prepost
