#pragma once
// The message box form: every message of the pre/post-processor (and of the batch
// controller) shows in it, headed by its five-character message code. Its one button, Ok,
// takes Enter and Escape; another key pressed on it while it shows the version code opens
// the logo.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "prepost/model/Messages.h"

#include <string>

namespace kv::prepost {

class FrmInf : public ui::Form {
public:
    FrmInf();
    ui::Label lblInfNo{*this, "lblInfNo"};  ///< the message code
    ui::Label lblInf{*this, "lblInf"};      ///< the message text
    ui::CommandButton Command1{*this, "Command1"};

    /// Widens and lengthens the form for a text that would not fit lblInf at its design size,
    /// measured in the label's font on the form's surface: as wide as its widest paragraph
    /// needs, up to a largest width (so a paragraph that fits there stays on one line), then
    /// as high as its lines need, broken between words; a short text keeps the design size.
    /// Loading the form does it (and centres the grown window again), so every message of
    /// both programs holds its text.
    void fitText();

    /// The window whose mouse pointer goes back to the default when this form loads, so a
    /// failing command's hourglass disappears with its message; nullptr resets nothing.
    ui::Form* pointerOwner = nullptr;
};

/// Sets the window whose pointer every later message resets (the main window); the batch
/// controller sets none, so its messages change nothing but the message form.
void setMessagePointerOwner(ui::Form* owner);

/// Shows a message modally: caption (the operation), code and text; returns when it is closed.
void showMessage(const std::string& caption, const std::string& code, const std::string& text);

/// Shows each coded message in the message box.
class MessageBoxSink : public MessageSink {
public:
    void show(const CodedMessage& m) override;
};

/// The version code whose message box opens the logo on a key.
inline constexpr const char* versionCode = "IK101";

} // namespace kv::prepost
