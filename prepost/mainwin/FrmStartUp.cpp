#include "prepost/mainwin/FrmStartUp.h"

namespace kv::mainwin {

FrmStartUp::FrmStartUp(ui::Form& next) : Form("frmStartUp"), next_(next)
{
    borderStyle = ui::BorderStyle::FixedDialog;
    controlBox = minButton = maxButton = false;
    showInTaskbar = false;
    startUpPosition = ui::StartUpPosition::CenterScreen;
    setOuterSize(7515, 4515);
    setBackColor(draw::rgb(0, 0, 96));
    lblTitle.caption = "KAVRO MOMENT";
    lblTitle.move(0, 1200, clientWidth(), 900);
    lblTitle.alignment = ui::Alignment::Center;
    lblTitle.backStyle = ui::BackStyle::Transparent;
    lblTitle.foreColor = draw::rgb(255, 128, 0);
    lblTitle.font.sizePt = 36;
    lblTitle.font.bold = true;
    lblSub.caption = "プリ／ポストプロセッサ";
    lblSub.move(0, 2300, clientWidth(), 600);
    lblSub.alignment = ui::Alignment::Center;
    lblSub.backStyle = ui::BackStyle::Transparent;
    lblSub.foreColor = draw::white;
    lblSub.font.sizePt = 18;
    Timer1.setInterval(2000);
    Timer1.onTimer = [this] {
        Timer1.setEnabled(false);
        unload();
        next_.show();
    };
}

} // namespace kv::mainwin
