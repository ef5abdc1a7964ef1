#pragma once
// The Qt host: shows the toolkit-free forms as real widgets, 15 twips to a pixel. Each kind
// of control maps to one kind of widget; the host knows no form. After every event it hands
// to a form it copies the forms' state back into the widgets, so handlers only set model
// properties. Needs a QApplication; runs on its thread. Making a host loads Qt's Japanese
// translation into the application (QtTranslations.h).
#include "platform/ui/Host.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace kv::ui {
class Control;
}

namespace kv::qt {

class QtHost : public ui::Host {
public:
    QtHost();
    ~QtHost() override;

    /// The top-level window of a loaded form, nullptr when it has none.
    QWidget* windowOf(const ui::Form& form) const;
    /// The loaded form whose top-level window `window` is, nullptr for any other widget (a
    /// form that program code shows modally, looked at from inside its modal loop).
    ui::Form* formOf(const QWidget* window) const;
    /// The widget of a control of a loaded form, nullptr when it has none.
    QWidget* widgetOf(const ui::Control& control) const;
    /// The client area of a loaded form as it shows now (surface and controls).
    QImage grabClient(const ui::Form& form);
    /// Copies the state of every loaded form into its widgets.
    void syncAll();

    void attach(ui::Form& form) override;
    void detach(ui::Form& form) override;
    void showWindow(ui::Form& form, bool modal) override;
    void hideWindow(ui::Form& form) override;
    void refresh(ui::Form& form) override;
    void controlRemoved(ui::Control& control) override;
    void timerChanged(ui::Timer& timer) override;
    std::unique_ptr<draw::Surface> makeSurface(int widthPx, int heightPx) override;

    ui::MsgResult messageBox(const ui::MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& proposed) override;
    std::optional<ui::FileDialogResult> fileDialog(const ui::FileDialogRequest& request) override;
    std::optional<draw::Color> colourDialog(draw::Color initial) override;
    std::optional<ui::PrintSetup> printDialog(const ui::PrintSetup& current, bool setupOnly) override;
    std::unique_ptr<ui::Page> openPage(const ui::PrintSetup& setup) override;
    std::unique_ptr<ui::Page> previewPage(const ui::PrintSetup& setup, int widthPx, int heightPx) override;

    void setClipboardImage(const draw::Image& image) override;
    std::optional<draw::Image> clipboardImage() override;
    void beep() override;
    bool writeImageFile(const draw::Image& image, const std::string& path) override;
    std::optional<draw::Image> readImageFile(const std::string& path) override;

    std::int64_t nowMs() override { return clock_.elapsed(); }
    void sleepMs(int ms) override;
    void doEvents() override;
    double screenWidthTwips() const override;
    double screenHeightTwips() const override;

    struct Window;  // one per loaded form (defined in the source)

private:
    /// The window a dialog or tool window being shown belongs to, nullptr when none is up.
    QWidget* ownerFor(const Window& w) const;
    /// The window a standard dialog (message box, file dialog, …) opens over: the active
    /// window while it shows, else the last one of ours shown that still shows. Never a
    /// window that has closed: a form's window is deleted later, and the dialog with it.
    QWidget* dialogOwner() const;

    std::map<const ui::Form*, std::unique_ptr<Window>> windows_;
    std::vector<QPointer<QWidget>> shownOrder_;  ///< top-level windows in the order first shown
    QElapsedTimer clock_;
};

/// The Qt filter of a file dialog from "description|pattern|…" (patterns separated by ";").
QString toQtFilter(const std::string& filter);

} // namespace kv::qt
