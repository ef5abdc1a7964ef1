#include "Solver/window/FieldDialogWidget.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace kv::solverwin {
namespace {

/// The dialog's grid in dialog units (a quarter of the mean character width across, an
/// eighth of the font height down), measured from the font in use, so that the texts fit
/// whatever font and scale the desktop has.
class DialogUnits {
public:
    explicit DialogUnits(const QFontMetrics& fm)
        : fm_(fm),
          // The mean width of the Latin letters, as dialog units are defined.
          charWidth_(std::max(1, (fm.horizontalAdvance(QStringLiteral(
                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) + 26) / 52)),
          charHeight_(std::max(1, fm.height()))
    {
    }
    int x(int units) const { return units * charWidth_ / 4; }
    int y(int units) const { return units * charHeight_ / 8; }
    /// At least `units` wide, and wide enough for `text` with a little room.
    int widthFor(int units, const QString& text) const
    {
        return std::max(x(units), fm_.horizontalAdvance(text) + x(2));
    }
    int lineHeight() const { return fm_.height() + 2; }

private:
    QFontMetrics fm_;
    int charWidth_, charHeight_;
};

/// Width of the widest text a result can show: a negative number in the fixed form of up to
/// seven digits before the point, or in the exponent form, written with the font's widest
/// digit.
int widestResult(const QFontMetrics& fm)
{
    QChar widest = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (fm.horizontalAdvance(QLatin1Char(c)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(c);
    const QString d7(7, widest), d15(15, widest), d3(3, widest);
    int w = 0;
    for (const QString& text : {QStringLiteral("-") + d7 + QStringLiteral(".") + d15,
                                QStringLiteral("-") + widest + QStringLiteral(".") + d15 + QStringLiteral("E+") + d3,
                                QStringLiteral("-") + widest + QStringLiteral(".") + d15 + QStringLiteral("E-") + d3})
        w = std::max(w, fm.horizontalAdvance(text));
    return w;
}

} // namespace

FieldDialogWidget::FieldDialogWidget(kv::solver::FieldDialogCalcFn calc, QWidget* parent)
    : QDialog(parent), calc_(std::move(calc))
{
    setWindowTitle(QStringLiteral("Magnetic Field Calculation"));
    const DialogUnits du(fontMetrics());
    const int margin = du.x(7);
    const int rowPitch = std::max(du.y(17), du.lineHeight() + du.y(4));
    const int firstRow = du.y(20) + du.lineHeight() - du.y(10);

    // Columns from left to right: axis letter, point edits, results, buttons.
    const int labelX = margin;
    const int labelW = du.widthFor(8, QStringLiteral("X"));
    const int editX = std::max(du.x(20), labelX + labelW);
    const int editW = du.widthFor(41, QStringLiteral("-0.0000000"));
    const QString pointHeading = QStringLiteral("Point (m)");
    const QString fieldHeading = QStringLiteral("Field (A/m)");
    const int resultX = std::max(du.x(71), editX + editW + du.x(10));
    const int resultW = std::max(du.x(81), widestResult(fontMetrics()) + du.x(2));
    const QString closeText = QStringLiteral("Close"), calcText = QStringLiteral("Calc.");
    const int buttonW = std::max(du.widthFor(50, closeText), du.widthFor(50, calcText) + du.x(4));
    const int buttonX = std::max(du.x(168), resultX + resultW + du.x(8));
    const int buttonH = std::max(du.y(14), du.lineHeight() + du.y(4));
    const int editH = std::max(du.y(13), du.lineHeight() + du.y(3));

    auto* close = new QPushButton(closeText, this);
    close->setGeometry(buttonX, du.y(7), buttonW, buttonH);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    calcButton_ = new QPushButton(calcText, this);
    calcButton_->setGeometry(buttonX, du.y(7) + buttonH + du.y(4), buttonW, buttonH);
    calcButton_->setDefault(true);
    connect(calcButton_, &QPushButton::clicked, this, [this] { calculate(); });

    const int headingY = du.y(7);
    (new QLabel(pointHeading, this))
        ->setGeometry(editX, headingY, std::max(editW, du.widthFor(30, pointHeading)), du.lineHeight());
    (new QLabel(fieldHeading, this))
        ->setGeometry(resultX, headingY, du.widthFor(35, fieldHeading), du.lineHeight());

    const char* axes[] = {"X", "Y", "Z"};
    int rowY = std::max(firstRow, headingY + du.lineHeight() + du.y(4));
    for (std::size_t i = 0; i < 3; ++i, rowY += rowPitch) {
        auto* label = new QLabel(QString::fromLatin1(axes[i]), this);
        label->setGeometry(labelX, rowY, labelW, editH);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        edits_[i] = new QLineEdit(this);
        edits_[i]->setGeometry(editX, rowY, editW, editH);
        results_[i] = new QLabel(QStringLiteral("0"), this);
        results_[i]->setGeometry(resultX, rowY, resultW, editH);
        results_[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // A line that says which coordinate was not a number.
    feedback_ = new QLabel(this);
    feedback_->setGeometry(margin, rowY, buttonX + buttonW - margin, du.lineHeight());
    feedback_->setStyleSheet(QStringLiteral("color: #c00000"));
    setFixedSize(buttonX + buttonW + margin, rowY + du.lineHeight() + du.y(5));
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
    if (answer.field[0].empty()) {
        // Point at the entry to mend, selected so that typing replaces it.
        const int bad = answer.invalidEdit >= 0 && answer.invalidEdit < 3 ? answer.invalidEdit : 0;
        static const char* const kAxes[] = {"X", "Y", "Z"};
        feedback_->setText(QStringLiteral("%1 is not a number").arg(QString::fromLatin1(kAxes[bad])));
        edits_[static_cast<std::size_t>(bad)]->setFocus();
        edits_[static_cast<std::size_t>(bad)]->selectAll();
    } else {
        feedback_->clear();
    }
}

} // namespace kv::solverwin
