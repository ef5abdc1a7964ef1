#pragma once
// The one interface through which forms reach the platform: windows for forms, message and
// input boxes, the file, colour and print dialogs, the printer page, the clipboard, beep,
// the clock, blocking waits and repainting. One host is current at a time: the Qt host in
// the programs, the headless host in tests.
#include "platform/draw/Image.h"
#include "platform/draw/Surface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::ui {

class Control;
class Form;
class Timer;

enum class MsgButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
    std::string text;
    std::string title;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 0;  ///< 0 first, 1 second, 2 third
    /// The results of the buttons from left to right.
    std::vector<MsgResult> results() const;
    /// The result of the default button (what Enter gives).
    MsgResult defaultResult() const;
    /// The result Escape gives: Cancel or No where there is one, else nothing.
    std::optional<MsgResult> escapeResult() const;
};

/// An open or save dialog. The filter is "description|pattern|description|pattern…",
/// a pattern may list several globs separated by ";".
struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;
    int filterIndex = 1;       ///< 1-based
    std::string fileName;      ///< proposed name or path
    std::string initialDir;
    std::string defaultExt;    ///< appended (with a dot) to a chosen name without extension
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool overwritePrompt = false;
    bool multiSelect = false;
    bool hideReadOnly = false;
    /// The extension a save dialog gives a name typed without one: that of the chosen
    /// filter (1-based) when it names one ("*.bmp" gives "bmp"; "*.*" none), else
    /// defaultExt. So the filter chooses the format of a name without extension.
    std::string extensionFor(int chosenFilterIndex) const;
};
struct FileDialogResult {
    std::vector<std::string> paths;  ///< one unless multiSelect
    int filterIndex = 1;
};

enum class Orientation { Portrait = 1, Landscape = 2 };

/// Printer settings that the print and set-up dialogs edit; with `outputFile` set the page
/// goes to a PDF file instead of a printer.
struct PrintSetup {
    std::string printerName;
    double paperWidthMm = 210, paperHeightMm = 297;  ///< A4
    Orientation orientation = Orientation::Portrait;
    int copies = 1;
    std::string outputFile;
    /// The job's name (a model's name); a PDF file proposed for the job is named after it.
    std::string documentName;
    /// The folder a PDF file proposed for the job goes in (the model's folder); empty: the
    /// working folder, for a document that has no file yet.
    std::string documentFolder;

    /// The PDF file proposed for the job: "<documentFolder>/<documentName>.pdf" ("print"
    /// when the name is empty; the working folder when the folder is empty).
    std::string proposedPdfFile() const;
    /// Names the job for a document. The last job's PDF file is proposed again for the same
    /// document; for another one (another model, or one saved elsewhere since) the file
    /// proposed is that document's own, so a print never lands beside another model.
    void setDocument(std::string name, std::string folder);
};

/// A printer page: a drawing surface over the printable area that also knows the paper.
class Page : public draw::Surface {
public:
    /// Paper size and the printable area's offset and size, twips, in the page's orientation.
    virtual double paperWidthTwips() const = 0;
    virtual double paperHeightTwips() const = 0;
    virtual double printableLeftTwips() const = 0;
    virtual double printableTopTwips() const = 0;
    double printableWidthTwips() const { return widthPx() * twipsPerPixelX(); }
    double printableHeightTwips() const { return heightPx() * twipsPerPixelY(); }
    /// Starts a new sheet.
    virtual void newPage() = 0;
    /// Sends the document; false when the printer or file failed.
    virtual bool endDoc() = 0;
};

/// Raised by the headless host when a test did not expect a modal form or dialog, or a
/// responder left a modal form open. Hosts never turn it into a message box.
class UnexpectedInteraction : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class Host {
public:
    virtual ~Host() = default;

    // ---- windows for forms (called by Form) -----------------------------------------
    /// Makes the (hidden) window of a form being loaded, and drawing surfaces for the form
    /// and its picture boxes.
    virtual void attach(Form& form) = 0;
    /// Destroys the window of a form being unloaded; ends its modal loop.
    virtual void detach(Form& form) = 0;
    /// Shows the window and raises Activate. Modal: returns when the form is hidden or unloaded.
    virtual void showWindow(Form& form, bool modal) = 0;
    virtual void hideWindow(Form& form) = 0;
    /// Brings the window up to date with its form and paints it now (inside a long handler).
    virtual void refresh(Form&) {}
    /// A control of a loaded form is being destroyed (a control array shrinking): its widget
    /// goes. Controls added to a loaded form get their widget at the next update.
    virtual void controlRemoved(Control&) {}
    /// A timer's interval or enabled state changed.
    virtual void timerChanged(Timer&) {}
    /// A surface for drawing of a given pixel size (bitmaps built off screen).
    virtual std::unique_ptr<draw::Surface> makeSurface(int widthPx, int heightPx) = 0;

    // ---- dialogs --------------------------------------------------------------------
    virtual MsgResult messageBox(const MessageBoxRequest& request) = 0;
    /// The entered text, or nothing when cancelled.
    virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                                const std::string& proposed) = 0;
    /// Nothing when cancelled.
    virtual std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<draw::Color> colourDialog(draw::Color initial) = 0;
    /// The print dialog (setupOnly false) or the printer set-up dialog; nothing when cancelled.
    virtual std::optional<PrintSetup> printDialog(const PrintSetup& current, bool setupOnly) = 0;
    /// A page on the printer (or PDF file) of `setup`; nullptr when it cannot be opened.
    virtual std::unique_ptr<Page> openPage(const PrintSetup& setup) = 0;
    /// A page drawn in memory to preview what will print: the printable area of `setup`'s
    /// paper as widthPx × heightPx pixels (read back with grabPx). nullptr where the host
    /// keeps no pixels.
    virtual std::unique_ptr<Page> previewPage(const PrintSetup&, int /*widthPx*/, int /*heightPx*/) { return nullptr; }

    // ---- clipboard, sound, files ----------------------------------------------------
    virtual void setClipboardImage(const draw::Image& image) = 0;
    virtual std::optional<draw::Image> clipboardImage() = 0;
    virtual void beep() = 0;
    /// Writes a picture as a BMP or PNG file (by extension); false on failure.
    virtual bool writeImageFile(const draw::Image& image, const std::string& path) = 0;
    virtual std::optional<draw::Image> readImageFile(const std::string& path) = 0;

    // ---- time -----------------------------------------------------------------------
    /// Milliseconds of the host's clock.
    virtual std::int64_t nowMs() = 0;
    /// A blocking wait: the windows are repainted first, then nothing runs for `ms`.
    virtual void sleepMs(int ms) = 0;
    /// Lets the windows repaint and pending events (timers included) run.
    virtual void doEvents() = 0;
    /// Screen size in twips (centring forms).
    virtual double screenWidthTwips() const { return 1920 * draw::screenTwipsPerPixel; }
    virtual double screenHeightTwips() const { return 1080 * draw::screenTwipsPerPixel; }
};

/// The current host; throws std::logic_error when none is installed.
Host& host();
bool hasHost();

/// Installs a host as the current one for the scope; the previous one comes back after.
class HostScope {
public:
    explicit HostScope(Host& h);
    ~HostScope();
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    Host* previous_;
};

/// The system's message box on the current host.
MsgResult msgBox(const std::string& text, MsgButtons buttons = MsgButtons::Ok, const std::string& title = {},
                 int defaultButton = 0, MsgIcon icon = MsgIcon::None);

} // namespace kv::ui
