/*
 * Runs the solver's work on its own thread while the calling thread runs the Qt event loop and the
 * window. WindowDisplay passes board changes on as queued repaint requests. It runs the file
 * dialog, message box and field dialog on the window thread through blocking queued calls, so the
 * computing thread waits for the user's answer. When work returns, a queued call lets the window
 * close and quits the loop. The thread is then joined and its result returned.
 */
#include "Solver/window/RunWithWindow.h"

#include "Solver/window/FieldDialogWidget.h"
#include "Solver/window/SolverWindow.h"
#include "Solver/program/Messages.h"
#include "platform/qt/DisplayGuard.h"
#include "platform/qt/QtTranslations.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <thread>

namespace kv::solverwin {
namespace {

using kv::solver::BoardDisplay;

/// The window backend: the board is painted by the window; boxes and dialogs run on the
/// window thread while the computing thread waits for their answer.
class WindowDisplay : public BoardDisplay {
public:
    WindowDisplay(bool detailed) : BoardDisplay(detailed) {}

    // Must run before the computing thread starts, because it sets window_ and the board's
    // onChange.
    void attach(SolverWindow* window)
    {
        window_ = window;
        // One repaint request in flight at a time: a fast stage must not flood the queue.
        board().onChange = [this, w = QPointer<SolverWindow>(window)] {
            // exchange hands back the old flag, so while a repaint is queued, further changes add
            // nothing. The queued paint reads the latest snapshot anyway.
            if (repaintPending_.exchange(true))
                return;
            QMetaObject::invokeMethod(
                w,
                [this, w] {
                    // Cleared before update(), so a change made after this point queues a fresh
                    // repaint.
                    repaintPending_ = false;
                    if (w)
                        w->update();
                },
                Qt::QueuedConnection);
        };
    }

    bool interactive() const override { return true; }

    // chosen can be captured by reference because the blocking call returns only after the dialog
    // ends. A cancelled dialog gives an empty name and so nullopt.
    std::optional<std::string> askModelFile() override
    {
        std::optional<std::string> chosen;
        onWindowThread([&] {
            const QString name = QFileDialog::getOpenFileName(
                nullptr, QStringLiteral("ファイルを開く"), QString(),
                QStringLiteral("Model Data File(*.KDF) (*.kdf *.KDF);;All Files(*.*) (*)"));
            if (!name.isEmpty())
                chosen = name.toStdString();
        });
        return chosen;
    }

    void setTitle(const std::string& title) override
    {
        const QString text = QString::fromStdString(title);
        // Not blocking, so the text is copied into the lambda rather than referenced.
        QMetaObject::invokeMethod(
            window_, [w = window_, text] { w->setWindowTitle(text); }, Qt::QueuedConnection);
    }

    void showMessage(const std::string& text) override
    {
        onWindowThread([&] {
            QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kv::solver::kMessageTitle),
                            QString::fromStdString(text), QMessageBox::Ok, window_);
            box.exec();
        });
    }

    void runFieldDialog(const kv::solver::FieldDialogCalcFn& calc) override
    {
        onWindowThread([&] {
            FieldDialogWidget dialog(calc, window_);
            dialog.exec();
        });
    }

private:
    /// Runs `f` on the window thread and waits for it.
    template <class F>
    void onWindowThread(F&& f)
    {
        // With Qt::BlockingQueuedConnection, the caller must be on a thread other than the
        // window's, or the call deadlocks.
        QMetaObject::invokeMethod(window_, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    SolverWindow* window_ = nullptr;
    std::atomic<bool> repaintPending_{false};
};

} // namespace

int RunWithWindow(const kv::solver::RunState& run, kv::solver::RunControl& control,
                  const std::function<int(kv::solver::SolverDisplay&)>& work,
                  const std::function<void(const std::string& reason)>& noDisplay)
{
    // Static because QApplication needs argc and argv to stay valid for its whole life.
    static int argc = 1;
    static char name[] = "Torvane";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    {
        // The guard covers only the toolkit's start-up, where a missing display would otherwise
        // abort.
        const kv::qt::DisplayGuard guard(noDisplay);
        application = std::make_unique<QApplication>(argc, argv);
    }
    QApplication& app = *application;
    // The loop ends only through the quit that the computing thread queues, not when a window
    // closes.
    app.setQuitOnLastWindowClosed(false);
    kv::qt::loadJapaneseQtTranslations(); // without it, Qt's own buttons stay English

    WindowDisplay display(run.detailed);
    SolverWindow window(display.board());
    display.attach(&window);
    // Runs on the window thread; the work sees only the atomic flag.
    window.onStopRequested = [&] {
        control.stopRequested.store(1);
        display.stopNoticed();
    };
    window.move(200, 150);
    if (run.startMinimised)
        window.showMinimized();
    else
        window.show();

    int result = 0;
    // Capturing locals by reference holds because join() comes before they go out of scope. result
    // is read only after the join.
    std::thread computing([&] {
        result = work(display);
        // Queued to the application, so allowClose and quit run on the window thread after the
        // work has returned.
        QMetaObject::invokeMethod(
            &app, [&] {
                window.allowClose();
                app.quit();
            },
            Qt::QueuedConnection);
    });
    app.exec();
    computing.join();
    return result;
}

} // namespace kv::solverwin
