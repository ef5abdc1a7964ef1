// The Qt host's standard dialogs: message box, input box, the open and save file dialogs,
// the colour dialog, the print dialog, and the printer pages and previews it opens.
#include "platform/qt/QtHostWindow.h"

#include "platform/io/AtomicFile.h"
#include "platform/ui/UserInput.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace kv::qt {

using namespace detail;

namespace {
// The widest line of a message box's text, pixels: some twenty-six full-width characters.
constexpr int kMessageLinePx = 320;
} // namespace

QWidget* QtHost::dialogOwner() const
{
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    for (auto it = shownOrder_.rbegin(); it != shownOrder_.rend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

ui::MsgResult QtHost::messageBox(const ui::MessageBoxRequest& request)
{
    // Over the window it belongs to, as every dialog opens.
    QMessageBox box(dialogOwner());
    box.setWindowTitle(qs(request.title));
    // Lines broken between words and narrow enough that the box never breaks them again
    // (it would, anywhere in a Japanese word, once a line passes half the screen).
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    box.setText(wrappedText(request.text, label ? label->font() : box.font(), kMessageLinePx));
    switch (request.icon) {
    case ui::MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case ui::MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case ui::MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case ui::MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const std::vector<ui::MsgResult> results = request.results();
    std::vector<QAbstractButton*> buttons;
    for (ui::MsgResult r : results) {
        QMessageBox::StandardButton sb = QMessageBox::Ok;
        switch (r) {
        case ui::MsgResult::Cancel: sb = QMessageBox::Cancel; break;
        case ui::MsgResult::Abort: sb = QMessageBox::Abort; break;
        case ui::MsgResult::Retry: sb = QMessageBox::Retry; break;
        case ui::MsgResult::Ignore: sb = QMessageBox::Ignore; break;
        case ui::MsgResult::Yes: sb = QMessageBox::Yes; break;
        case ui::MsgResult::No: sb = QMessageBox::No; break;
        default: break;
        }
        buttons.push_back(box.addButton(sb));
    }
    box.setDefaultButton(static_cast<QPushButton*>(buttons[std::size_t(request.defaultButton) < buttons.size() ? request.defaultButton : 0]));
    if (const auto esc = request.escapeResult())
        for (std::size_t i = 0; i < results.size(); ++i)
            if (results[i] == *esc)
                box.setEscapeButton(buttons[i]);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return results[i];
    return request.escapeResult().value_or(request.defaultResult());
}

std::optional<std::string> QtHost::inputBox(const std::string& prompt, const std::string& title, const std::string& proposed)
{
    bool ok = false;
    const QString text = QInputDialog::getText(dialogOwner(), qs(title), displayText(prompt), QLineEdit::Normal, qs(proposed), &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

QString toQtFilter(const std::string& filter)
{
    const QStringList parts = qs(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // A description that already shows its patterns ("Bit Map Files (*.bmp)") is whole.
        const QString shown = "(" + patterns + ")";
        out << (parts[i].endsWith(shown) ? parts[i] : parts[i] + " " + shown);
    }
    return out.join(QStringLiteral(";;"));
}

namespace {

// A file dialog that gives a name typed without extension that of the filter chosen when
// the user accepts (FileDialogRequest::extensionFor), before it checks for overwriting.
class FilteringFileDialog : public QFileDialog {
public:
    FilteringFileDialog(QWidget* owner, const ui::FileDialogRequest& q, QStringList filters)
        : QFileDialog(owner, qs(q.title), qs(q.initialDir)), request_(q),
          filters_(std::move(filters))
    {
    }
    void accept() override
    {
        if (request_.save)
            setDefaultSuffix(qs(request_.extensionFor(int(filters_.indexOf(selectedNameFilter())) + 1)));
        QFileDialog::accept();
    }

private:
    const ui::FileDialogRequest& request_;
    QStringList filters_;
};

} // namespace

std::optional<ui::FileDialogResult> QtHost::fileDialog(const ui::FileDialogRequest& q)
{
    FilteringFileDialog dlg(dialogOwner(), q, toQtFilter(q.filter).split(QStringLiteral(";;")));
    dlg.setAcceptMode(q.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(q.save ? QFileDialog::AnyFile
                    : q.multiSelect ? QFileDialog::ExistingFiles
                    : q.fileMustExist ? QFileDialog::ExistingFile
                                      : QFileDialog::AnyFile);
    const QString filter = toQtFilter(q.filter);
    if (!filter.isEmpty()) {
        dlg.setNameFilter(filter);
        const QStringList filters = filter.split(QStringLiteral(";;"));
        if (q.filterIndex >= 1 && q.filterIndex <= filters.size())
            dlg.selectNameFilter(filters[q.filterIndex - 1]);
    }
    if (!q.defaultExt.empty() && !q.save)
        dlg.setDefaultSuffix(qs(q.defaultExt));
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !q.overwritePrompt);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!q.fileName.empty())
        dlg.selectFile(qs(q.fileName));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    ui::FileDialogResult r;
    for (const QString& f : dlg.selectedFiles())
        r.paths.push_back(f.toStdString());
    const QStringList filters = filter.split(QStringLiteral(";;"));
    r.filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    if (r.paths.empty())
        return std::nullopt;
    return r;
}

std::optional<draw::Color> QtHost::colourDialog(draw::Color initial)
{
    const QColor c = QColorDialog::getColor(toQColor(initial), dialogOwner());
    if (!c.isValid())
        return std::nullopt;
    return fromQColor(c);
}

std::optional<ui::PrintSetup> QtHost::printDialog(const ui::PrintSetup& current, bool setupOnly)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!current.printerName.empty())
        printer.setPrinterName(qs(current.printerName));
    printer.setDocName(qs(current.documentName));
    printer.setPageSize(QPageSize(QSizeF(current.paperWidthMm, current.paperHeightMm), QPageSize::Millimeter));
    printer.setPageOrientation(current.orientation == ui::Orientation::Landscape ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
    // A PDF file is offered beside the printers. It comes up chosen when the last job went to
    // a file, or when there is no printer at all, so that printing works on any machine.
    const bool noPrinter = QPrinterInfo::availablePrinterNames().isEmpty();
    if (!current.outputFile.empty() || noPrinter) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(qs(current.outputFile.empty() ? current.proposedPdfFile() : current.outputFile));
    }
    int result = 0;
    if (setupOnly) {
        QPageSetupDialog dlg(&printer, dialogOwner());
        result = dlg.exec();
    } else {
        QPrintDialog dlg(&printer, dialogOwner());
        dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
        result = dlg.exec();
    }
    if (result != QDialog::Accepted)
        return std::nullopt;
    ui::PrintSetup s = current;
    const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    s.paperWidthMm = mm.width();
    s.paperHeightMm = mm.height();
    s.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? ui::Orientation::Landscape
                                                                                  : ui::Orientation::Portrait;
    if (!setupOnly) {
        // The destination is what the print dialog chose: a printer, or a file.
        const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
        s.outputFile = toFile ? printer.outputFileName().toStdString() : std::string();
        s.printerName = toFile ? std::string() : printer.printerName().toStdString();
        s.copies = printer.copyCount();
    }
    return s;
}

std::unique_ptr<ui::Page> QtHost::openPage(const ui::PrintSetup& setup)
{
    auto page = std::make_unique<PageSurface>(setup);
    if (!page->isOpen())
        return nullptr;
    return page;
}

std::unique_ptr<ui::Page> QtHost::previewPage(const ui::PrintSetup& setup, int widthPx, int heightPx)
{
    return std::make_unique<ImagePage>(setup, widthPx, heightPx);
}

} // namespace kv::qt
