#include "prepost/windowapi/FrmInf.h"

#include "prepost/windowapi/FrmLogo.h"

#include "platform/text/LineBreaks.h"
#include "platform/ui/Host.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kv::prepost {

namespace {
ui::Form* messagePointerOwner = nullptr;
}

FrmInf::FrmInf() : Form("frmInf")
{
    borderStyle = ui::BorderStyle::FixedDialog;
    controlBox = false;
    minButton = maxButton = false;
    showInTaskbar = false;
    startUpPosition = ui::StartUpPosition::CenterScreen;
    setClientSize(3630, 2535);

    lblInfNo.move(240, 120, 3135, 375);
    lblInfNo.font.sizePt = 12;
    lblInfNo.font.bold = true;
    lblInf.move(240, 600, 3135, 1095);
    lblInf.wordWrap = true;
    Command1.move(1200, 2040, 1215, 375);
    Command1.caption = "Ok";
    Command1.isDefault = true;
    Command1.isCancel = true;  // its one button: Escape closes it, as the system's message boxes

    onLoad = [this] {
        fitText();
        if (pointerOwner)
            pointerOwner->mousePointer = ui::MousePointer::Default;
    };
    Command1.onClick = [this] { unload(); };
    Command1.onKeyDown = [this](ui::KeyEvent&) {
        if (lblInfNo.caption == versionCode) {
            FrmLogo logo;
            logo.showModal();
        }
    };
}

namespace {

// Room a line of the label takes beyond its font's height, and the pixels a line is kept
// narrower than the label so that rounding in the window never makes it one line more.
constexpr double kLineGapPx = 1, kWidthSlackPx = 2;
// The widest the box grows, client area: some forty-five full-width characters of text. A
// paragraph wider than that is broken between words.
constexpr double kLargestClientTwips = 9000;

} // namespace

void FrmInf::fitText()
{
    // Measured in the font the window really draws (the form's surface, once loaded), pixels.
    draw::Surface& s = surface();
    const draw::Font before = s.font;
    s.font = lblInf.font;
    const double tppX = s.twipsPerPixelX(), tppY = s.twipsPerPixelY();
    const text::TextWidth widthOf = [&s, tppX](std::string_view t) { return s.textWidth(t) / tppX; };
    const double lineTwips = (s.textHeight("X") / tppY + kLineGapPx) * tppY;
    // As wide as the widest paragraph needs, in whole pixels, from the design width up to the
    // largest; as high as its lines need at that width.
    const double needed = std::ceil(text::widestParagraph(lblInf.caption, widthOf) + kWidthSlackPx) * tppX;
    const double largest = kLargestClientTwips - (clientWidth() - lblInf.width);
    const double labelWidth = std::clamp(needed, lblInf.width, std::max(lblInf.width, largest));
    const auto lines = text::wrapLines(lblInf.caption, labelWidth / tppX - kWidthSlackPx, widthOf);
    const double labelHeight = std::max(lblInf.height, double(lines.size()) * lineTwips);
    s.font = before;
    const double growX = labelWidth - lblInf.width, growY = labelHeight - lblInf.height;
    if (growX <= 0 && growY <= 0)
        return;
    lblInf.width += growX;
    lblInfNo.width += growX;
    lblInf.height += growY;
    Command1.move(Command1.left + growX / 2, Command1.top + growY, Command1.width, Command1.height);
    setClientSize(clientWidth() + growX, clientHeight() + growY);
    if (isLoaded() && startUpPosition == ui::StartUpPosition::CenterScreen) {
        left = std::round((ui::host().screenWidthTwips() - width()) / 2);
        top = std::round((ui::host().screenHeightTwips() - height()) / 2);
    }
}

void setMessagePointerOwner(ui::Form* owner) { messagePointerOwner = owner; }

void showMessage(const std::string& caption, const std::string& code, const std::string& text)
{
    FrmInf inf;  // a fresh form for each message: nothing carries over between messages
    inf.pointerOwner = messagePointerOwner;
    inf.caption = caption;
    inf.lblInf.caption = text;
    inf.lblInfNo.caption = code;
    inf.showModal();
}

void MessageBoxSink::show(const CodedMessage& m) { showMessage(m.caption, m.code, m.text); }

} // namespace kv::prepost
