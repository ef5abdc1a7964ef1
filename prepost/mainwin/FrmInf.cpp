#include "prepost/mainwin/FrmInf.h"

#include "prepost/mainwin/FrmLogo.h"

namespace kv::mainwin {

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

    onLoad = [this] {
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

} // namespace kv::mainwin
