// The solver window on the offscreen platform: its size, what it paints, that the stop
// button and the close box only raise the stop flag, and a whole run under the window.
#include "Solver/window/FieldDialogWidget.h"
#include "Solver/window/RunWithWindow.h"
#include "Solver/window/SolverWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace kv::solver;
using kv::solverwin::SolverWindow;

namespace {

/// The window tests never need a display, also when run by hand outside ctest.
void offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }

// One QApplication, never deleted, is shared by every test. The offscreen platform is set before
// it is created.
QApplication& app()
{
    offscreen();
    static int argc = 1;
    static char name[] = "solverwin_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Inherits BoardDisplay's constructors; messages are dropped.
struct TestBoard : BoardDisplay {
    using BoardDisplay::BoardDisplay;
    void showMessage(const std::string&) override {}
};

/// Number of pixels of `image` inside `rect` that have exactly `colour`.
int countColour(const QImage& image, const QRect& rect, QColor colour)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

// The image is saved and reloaded, so the size check is made on the written file.
TEST(SolverWindow, PaintsTheBoardAtItsFixedSize)
{
    app();
    for (bool detailed : {false, true}) {
        SCOPED_TRACE(detailed);
        TestBoard display(detailed);
        display.writeBanner(LocalTime{2026, 12, 3, 14, 5, 7});
        // After stageProgress(2, 4) and progressStep(2), the bar is expected to be half full. The
        // two rectangles below sample its left and right halves.
        display.stageProgress(2, 4);
        display.progressStep(2);
        SolverWindow window(display.board());
        window.show();
        const QImage image = window.grab().toImage();
        // KV_TEST_TMP names the directory where the PNGs are written.
        const fs::path png = fs::path(KV_TEST_TMP) / (detailed ? "solverwin_detailed.png" : "solverwin_plain.png");
        ASSERT_TRUE(image.save(QString::fromStdString(png.string())));
        const QImage back(QString::fromStdString(png.string()));
        EXPECT_EQ(back.width(), 440);
        // Height and bar row depend on the detailed flag: 272 and 200 detailed, 128 and 32 plain.
        EXPECT_EQ(back.height(), detailed ? 272 : 128);
        const int barY = detailed ? 200 : 32;
        // Half of the bar is blue, the rest white inside its black frame.
        EXPECT_GT(countColour(image, QRect(153, barY + 2, 120, 12), Qt::blue), 1000);
        EXPECT_GT(countColour(image, QRect(280, barY + 2, 110, 12), Qt::white), 1000);
        EXPECT_GT(countColour(image, QRect(62, 0, 280, 16), Qt::blue), 20) << "the banner is blue text";
        EXPECT_EQ(window.stopButton()->text(), QStringLiteral("中止"));
        // Button geometry comes from the board layout, so it moves with the detailed flag.
        EXPECT_EQ(window.stopButton()->geometry(), detailed ? QRect(288, 140, 114, 24) : QRect(152, 60, 114, 24));
    }
}

TEST(SolverWindow, StopButtonAndCloseBoxOnlyRaiseTheFlag)
{
    app();
    TestBoard display(false);
    SolverWindow window(display.board());
    std::atomic<int> stop{0};
    window.onStopRequested = [&] {
        stop.store(1);
        display.stopNoticed();
    };
    window.show();
    QTest::mouseClick(window.stopButton(), Qt::LeftButton);
    EXPECT_EQ(stop.load(), 1);
    EXPECT_TRUE(display.board().snapshot().stopNotice);
    // The flag is reset so the next check shows the close box raising it by itself.
    stop.store(0);
    // close() returns false because closeEvent ignores the event until allowClose().
    EXPECT_FALSE(window.close()) << "the window stays until the computation has ended";
    EXPECT_EQ(stop.load(), 1);
    EXPECT_TRUE(window.isVisible());
    window.allowClose();
    EXPECT_TRUE(window.close());
}

// The second calculation returns no field, so the results from the first must stay.
TEST(FieldDialogWidget, CalcShowsTheAnswerAndKeepsItForBadEntries)
{
    app();
    int calls = 0;
    kv::solverwin::FieldDialogWidget dialog([&](const std::array<std::string, 3>& e) {
        ++calls;
        FieldDialogAnswer a;
        a.entries = e;
        // Any first entry other than "bad" gets a field.
        if (e[0] != "bad")
            a.field = {"1.000000000000000", "2.000000000000000", "3.000000000000000"};
        return a;
    });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Magnetic Field Calculation"));
    dialog.edits()[0]->setText("0.1");
    QTest::mouseClick(dialog.calcButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.results()[2]->text(), QStringLiteral("3.000000000000000"));
    dialog.edits()[0]->setText("bad");
    QTest::mouseClick(dialog.calcButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.results()[2]->text(), QStringLiteral("3.000000000000000"));
    EXPECT_EQ(calls, 2);
}

// Headings and the widest result fit their labels in any font size, and a bad coordinate is
// named and selected.
TEST(FieldDialogWidget, TextsFitTheirLabelsAndABadCoordinateIsNamed)
{
    app();
    for (int points : {9, 14, 20}) {
        SCOPED_TRACE(points);
        QFont font = QApplication::font();
        font.setPointSize(points);
        QApplication::setFont(font);
        kv::solverwin::FieldDialogWidget dialog([](const std::array<std::string, 3>& e) {
            FieldDialogAnswer a;
            a.entries = e;
            if (e[1] == "y")
                a.invalidEdit = 1;
            else
                a.field = {"-5.000000000000000E-001", "1234.500000000000000", "-8.123456789012345E+004"};
            return a;
        });
        dialog.show();
        dialog.edits()[0]->setText("0.1");
        dialog.edits()[1]->setText("0.2");
        dialog.edits()[2]->setText("0.3");
        QTest::mouseClick(dialog.calcButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.feedback()->text().isEmpty());
        // Each non-empty label must fit its text in width and height and lie inside the dialog.
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            const QFontMetrics fm(label->font());
            EXPECT_LE(fm.horizontalAdvance(label->text()), label->width());
            EXPECT_LE(fm.height(), label->height());
            EXPECT_TRUE(dialog.rect().contains(label->geometry()));
        }
        for (QPushButton* button : {dialog.calcButton()})
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
        // invalidEdit 1 must name Y and select its text.
        dialog.edits()[1]->setText("y");
        QTest::mouseClick(dialog.calcButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.feedback()->text(), QStringLiteral("Y is not a number"));
        EXPECT_EQ(dialog.edits()[1]->selectedText(), QStringLiteral("y"));
        EXPECT_EQ(dialog.results()[1]->text(), QStringLiteral("1234.500000000000000")) << "the last answer stays";
        EXPECT_LE(dialog.feedback()->fontMetrics().horizontalAdvance(dialog.feedback()->text()),
                  dialog.feedback()->width());
        dialog.close();
    }
    // Restores the default font so later tests do not inherit the last size.
    QApplication::setFont(QFont());
}

// Runs the whole RunWithWindow path, with the work on the computing thread.
TEST(RunWithWindow, StopButtonReachesTheComputingThread)
{
    offscreen();
    RunState run;
    RunControl control;
    const int result = kv::solverwin::RunWithWindow(run, control, [&](SolverDisplay& display) {
        display.writeBanner(LocalTime{2026, 1, 1, 0, 0, 0});
        // Press the stop button on the window thread, as a user would.
        QMetaObject::invokeMethod(
            qApp,
            [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* window = qobject_cast<SolverWindow*>(w))
                        window->stopButton()->click();
            },
            Qt::QueuedConnection);
        // Polls every 5 ms for at most 30 seconds. It returns 2 only if the stop flag arrived, and
        // the test expects exactly that.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (control.stopRequested.load() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return control.stopRequested.load() != 0 ? 2 : 0;
    });
    EXPECT_EQ(result, 2);
}

} // namespace
