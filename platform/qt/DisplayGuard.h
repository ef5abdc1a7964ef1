#pragma once
// Making a program's QApplication when no display may be there. Qt ends the program from
// inside the QApplication constructor (an abort, after several lines of its own) when no
// platform plugin can start, for instance when DISPLAY names no running X server.
#include <functional>
#include <string>

namespace kv::qt {

/// Lives around the construction of the QApplication (one guard at a time). While it lives,
/// Qt's messages are held back; when Qt gives up for want of a display, `noDisplay` runs with
/// a one-line reason in place of Qt's abort. `noDisplay` must end the program (exit, or start
/// it again another way); should it return, the program exits with 1. When the guard ends
/// normally, the held messages are passed on as Qt would have printed them.
class DisplayGuard {
public:
    using NoDisplay = std::function<void(const std::string& reason)>;
    explicit DisplayGuard(NoDisplay noDisplay);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};

} // namespace kv::qt
