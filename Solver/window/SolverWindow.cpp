/*
 * A fixed-size widget that repaints from a fresh StatusBoard snapshot on each paint event. Size
 * and stop-button position come from the board's layout, read once in the constructor. The stop
 * button and the close box both go to onStopRequested. The window refuses to close until
 * allowClose() has been called.
 */
#include "Solver/window/SolverWindow.h"

#include <QCloseEvent>
#include <QFont>
#include <QPainter>
#include <QPushButton>

namespace kv::solverwin {
namespace {

// Reads 0xRRGGBB; 0x0000FF gives pure blue.
QColor toColor(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

/// The window background: the light grey of a classic scroll bar.
const QColor kBackground(0xD4, 0xD0, 0xC8);

} // namespace

SolverWindow::SolverWindow(const kv::solver::StatusBoard& board, QWidget* parent)
    : QWidget(parent), board_(board)
{
    // Read once, so later layout changes on the board do not resize the window.
    const auto layout = board.snapshot().layout;
    setFixedSize(layout.width, layout.height);
    setWindowTitle(QStringLiteral("KAVRO MOMENT"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    stopButton_ = new QPushButton(QStringLiteral("中止"), this);
    stopButton_->setGeometry(layout.buttonX, layout.buttonY, layout.buttonWidth, layout.buttonHeight);
    connect(stopButton_, &QPushButton::clicked, this, [this] { requestStop(); });
}

void SolverWindow::requestStop()
{
    if (onStopRequested)
        onStopRequested();
}

void SolverWindow::closeEvent(QCloseEvent* event)
{
    // Set only by allowClose().
    if (closable_) {
        event->accept();
        return;
    }
    // Closing only asks the computation to stop; the window stays until it has.
    event->ignore();
    requestStop();
}

void SolverWindow::paintEvent(QPaintEvent*)
{
    using kv::solver::BoardLayout;
    const kv::solver::BoardSnapshot s = board_.snapshot();
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    // Lines are 1-based, so index 0 is skipped, as are lines of zero length. Each line gets 8
    // pixels per character plus 16, in a box 16 pixels high.
    for (std::size_t i = 1; i < s.lines.size(); ++i) {
        const auto& line = s.lines[i];
        if (line.length <= 0)
            continue;
        p.setPen(toColor(line.colour));
        p.drawText(QRect(line.x, line.y, 8 * line.length + 16, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(line.text));
    }
    if (s.barShown) {
        // The frame spans barLeft to barRight. The blue fill runs from barLeft to barEnd and is
        // drawn only once it has width.
        const QRect frame(BoardLayout::barLeft, s.layout.barY, BoardLayout::barRight - BoardLayout::barLeft,
                          BoardLayout::barHeight);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // Shrunk by one pixel, so the pen's outline stays inside the rectangle.
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        if (s.barEnd > BoardLayout::barLeft) {
            p.setBrush(Qt::blue);
            p.drawRect(QRect(BoardLayout::barLeft, s.layout.barY, s.barEnd - BoardLayout::barLeft,
                             BoardLayout::barHeight).adjusted(0, 0, -1, -1));
        }
    }
    // Set through stopNoticed() once a stop has been asked for.
    if (s.stopNotice) {
        p.setPen(Qt::black);
        p.drawText(QRect(40, s.layout.statusTextY + 16, 120, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("終了処理中"));
    }
}

} // namespace kv::solverwin
