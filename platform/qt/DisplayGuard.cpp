#include "platform/qt/DisplayGuard.h"

#include <QtGlobal>
#include <QString>

#include <cstdlib>
#include <vector>

namespace kv::qt {

namespace {

struct HeldMessage {
    QtMsgType type;
    const char* category;  // Qt's category names are static strings
    QString text;
};

struct GuardState {
    DisplayGuard::NoDisplay noDisplay;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
};

GuardState* active = nullptr;

/// The line that says why: Qt's first own warning names the cause ("could not connect to
/// display :5", "Could not find the Qt platform plugin ..."); its final message only says
/// that no plugin could start.
std::string reasonOf(const std::vector<HeldMessage>& held, const QString& fatal)
{
    QString reason = fatal.section('\n', 0, 0);
    for (const HeldMessage& m : held)
        if (m.type == QtWarningMsg || m.type == QtCriticalMsg) {
            reason = m.text;
            break;
        }
    reason = reason.simplified();
    if (const QByteArray display = qgetenv("DISPLAY"); display.isEmpty() && qgetenv("WAYLAND_DISPLAY").isEmpty() &&
                                                       qgetenv("QT_QPA_PLATFORM").isEmpty())
        reason += " (DISPLAY is not set)";
    return reason.toStdString();
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        active->held.push_back({type, context.category, text});
        return;
    }
    const std::string reason = reasonOf(active->held, text);
    if (active->noDisplay)
        active->noDisplay(reason);
    std::_Exit(1);  // never back into Qt, which would abort
}

} // namespace

DisplayGuard::DisplayGuard(NoDisplay noDisplay)
{
    active = new GuardState{std::move(noDisplay), nullptr, {}};
    active->previous = qInstallMessageHandler(holdOrEnd);
}

DisplayGuard::~DisplayGuard()
{
    GuardState* state = active;
    qInstallMessageHandler(state->previous);
    active = nullptr;
    for (const HeldMessage& m : state->held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category);
        if (state->previous)
            state->previous(m.type, context, m.text);
        else
            qt_message_output(m.type, context, m.text);
    }
    delete state;
}

} // namespace kv::qt
