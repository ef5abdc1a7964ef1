#include "Solver/window/FieldDialogWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv::solverwin {
namespace {

/// Dialog units of the 9-point dialog font to pixels.
QRect du(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

} // namespace

FieldDialogWidget::FieldDialogWidget(kv::solver::FieldDialogCalcFn calc, QWidget* parent)
    : QDialog(parent), calc_(std::move(calc))
{
    setWindowTitle(QStringLiteral("Magnetic Field Calculation"));
    setFixedSize(du(0, 0, 225, 77).size());
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setGeometry(du(168, 7, 50, 14));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    calcButton_ = new QPushButton(QStringLiteral("Calc."), this);
    calcButton_->setGeometry(du(168, 25, 50, 14));
    calcButton_->setDefault(true);
    connect(calcButton_, &QPushButton::clicked, this, [this] { calculate(); });

    const char* axes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(axes[i]), this);
        label->setGeometry(du(7, 25 + 17 * i, 8, 8));
        edits_[static_cast<std::size_t>(i)] = new QLineEdit(this);
        edits_[static_cast<std::size_t>(i)]->setGeometry(du(20, 20 + 17 * i, 41, 13));
        results_[static_cast<std::size_t>(i)] = new QLabel(QStringLiteral("0"), this);
        results_[static_cast<std::size_t>(i)]->setGeometry(du(71, 24 + 17 * i, 81, 9));
    }
    (new QLabel(QStringLiteral("Point (m)"), this))->setGeometry(du(29, 7, 30, 10));
    (new QLabel(QStringLiteral("Field (A/m)"), this))->setGeometry(du(70, 7, 35, 12));
}

void FieldDialogWidget::calculate()
{
    if (!calc_)
        return;
    std::array<std::string, 3> entries;
    for (std::size_t i = 0; i < 3; ++i)
        entries[i] = edits_[i]->text().toStdString();
    const kv::solver::FieldDialogAnswer answer = calc_(entries);
    for (std::size_t i = 0; i < 3; ++i) {
        edits_[i]->setText(QString::fromStdString(answer.entries[i]));
        if (!answer.field[i].empty()) // nothing calculated: keep what is shown
            results_[i]->setText(QString::fromStdString(answer.field[i]));
    }
}

} // namespace kv::solverwin
