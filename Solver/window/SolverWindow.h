#pragma once
// The solver window: a fixed 440-pixel wide frame that paints the StatusBoard (status lines,
// progress bar, stop notice) and carries the stop button "中止".
#include "Solver/program/StatusBoard.h"

#include <QWidget>
#include <functional>

class QPushButton;

namespace kv::solverwin {

class SolverWindow : public QWidget {
    Q_OBJECT
public:
    explicit SolverWindow(const kv::solver::StatusBoard& board, QWidget* parent = nullptr);

    /// Called (on the window thread) when the user asks to stop: button or close box.
    std::function<void()> onStopRequested;
    /// Lets the window close once the computation has ended.
    void allowClose() { closable_ = true; }
    QPushButton* stopButton() const { return stopButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void requestStop();
    const kv::solver::StatusBoard& board_;
    QPushButton* stopButton_ = nullptr;
    bool closable_ = false;
};

} // namespace kv::solverwin
