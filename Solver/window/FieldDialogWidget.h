#pragma once
// "Magnetic Field Calculation": three edits for a point, "Calc." shows the field there. Laid
// out from the font's metrics so that headings and results are never clipped.
#include "Solver/program/FieldDialog.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::solverwin {

class FieldDialogWidget : public QDialog {
    Q_OBJECT
public:
    FieldDialogWidget(kv::solver::FieldDialogCalcFn calc, QWidget* parent = nullptr);

    std::array<QLineEdit*, 3> edits() const { return edits_; }
    std::array<QLabel*, 3> results() const { return results_; }
    QPushButton* calcButton() const { return calcButton_; }
    /// The line that names a coordinate that is not a number (empty after a calculation).
    QLabel* feedback() const { return feedback_; }

private:
    void calculate();
    kv::solver::FieldDialogCalcFn calc_;
    std::array<QLineEdit*, 3> edits_{};
    std::array<QLabel*, 3> results_{};
    QPushButton* calcButton_ = nullptr;
    QLabel* feedback_ = nullptr;
};

} // namespace kv::solverwin
