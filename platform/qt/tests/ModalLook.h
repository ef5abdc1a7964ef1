#pragma once
// For tests on the Qt host: a look at the modal window that program code brings up (a
// message form, or the system's message box), from inside its modal loop: its layout
// problems and a PNG of it; then Escape is pressed on it, as a user would to close it.
#include "platform/qt/FormLayoutCheck.h"
#include "platform/qt/QtHost.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

namespace kv::qt::testing {

struct ModalLook {
    bool seen = false;            ///< a modal window came up
    std::string problems;         ///< its layout problems as lines of text, empty when none
    bool closedByEscape = false;  ///< Escape closed it
};

/// Runs `show`, which brings up one modal window, and looks at that window as said above.
/// A message box's text is checked against `text`, what the program asked it to show. A form
/// that grows to hold its text up to a client area `largestWidthPx` wide (when not 0) is
/// checked as a message box: no line it breaks would have stood whole in it grown to that.
/// The picture goes to KV_TEST_TMP/`png`.
inline ModalLook lookAtModal(QtHost& host, const std::function<void()>& show, const std::string& text,
                             const std::string& png, int largestWidthPx = 0)
{
    ModalLook look;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            return;
        look.seen = true;
        const std::filesystem::path file = std::filesystem::path(KV_TEST_TMP) / png;
        std::filesystem::create_directories(file.parent_path());
        window->grab().save(QString::fromStdString(file.string()));
        ui::Form* form = host.formOf(window);
        if (form) {
            look.problems = describe(*form, largestWidthPx > 0 ? messageBoxProblems(host, *form, largestWidthPx)
                                                               : layoutProblems(host, *form));
        } else if (auto* box = qobject_cast<QMessageBox*>(window)) {
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                for (const LayoutProblem& p : labelProblems(*label, QString::fromStdString(text), "message box"))
                    look.problems += p.control + ": " + p.what + "\n";
        }
        QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
        if (form && !window->focusWidget())
            focus = static_cast<QMainWindow*>(window)->centralWidget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
        look.closedByEscape = form ? !form->isLoaded() : !window->isVisible();
        // Whatever happened, the modal loop ends.
        if (form && form->isLoaded())
            form->unload();
        else if (!form && window->isVisible())
            window->close();
    });
    show();
    return look;
}

} // namespace kv::qt::testing
