/*
 * Shows the field at one typed point. The window packs the model into a field request whenever it
 * loads or is activated, and Calc reads three coordinates, asks the field library for H at that
 * point and shows it. Calc then locates the point among the elements to get the magnetisation M
 * and shows B = μ0 (M + H). A dark-red note, which makes the window taller, is shown while the
 * request leaves the model's magnetised parts out.
 */
#include "prepost/field/FrmBCal.h"

#include "platform/text/Numbers.h"
#include "prepost/field/FieldLibrary.h"
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FieldPointLocation.h"
#include "prepost/windowapi/FrmInf.h"

#include <cmath>

namespace kv::prepost {
namespace {

// This caption heads the input and library messages. The located-point messages UK931 and UK935
// carry kFluxCaption instead.
constexpr const char* kWindowCaption = "磁場計算";

void showCoded(const CodedMessage& m) { showMessage(m.caption, m.code, m.text); }

} // namespace

FrmBCal::FrmBCal(ModelStore& store) : Form("frmBCal"), store_(store)
{
    caption = kWindowCaption;
    borderStyle = ui::BorderStyle::FixedSingle;
    controlBox = false;
    minButton = maxButton = false;
    startUpPosition = ui::StartUpPosition::WindowsDefault;
    setOuterSize(2565, 5040);

    // Each coordinate row puts a name, a box starting at "0" and a unit "m" at the same top.
    const auto row = [](ui::Label& name, const char* text, ui::TextBox& box, ui::Label& unit, double top) {
        name.move(120, top, 615, 255);
        name.caption = text;
        box.move(960, top, 1095, 270);
        box.setText("0");
        unit.move(2160, top, 255, 255);
        unit.caption = "m";
    };
    row(lblPosx, "X 座標", txtPosX, lblUnitX, 120);
    row(lblPosY, "Y 座標", txtPosY, lblUnitY, 480);
    row(lblPosZ, "Z 座標", txtPosZ, lblUnitZ, 840);
    lblField.move(600, 1320, 1095, 255);
    lblField.caption = "磁場\u3000(A/m)";
    lblFlux.move(600, 3000, 1215, 255);
    lblFlux.caption = "磁束密度\u3000(T)";
    // A value is as wide as the longest the general format gives ("-4.172353E-12"): the
    // window widens to hold it.
    const auto values = [](ui::Label& name, const char* text, ui::Label& value, double top) {
        name.move(120, top, 615, 255);
        name.caption = text;
        value.move(1080, top, 1455, 255);
    };
    values(lblCaptionX, "X成分", lblHx, 1680);
    values(lblCaptionY, "Y成分", lblHy, 2040);
    values(lblCaptionZ, "Z成分", lblHz, 2400);
    values(lblCaptionX2, "X成分", lblBx, 3360);
    values(lblCaptionY2, "Y成分", lblBy, 3720);
    values(lblCaptionZ2, "Z成分", lblBz, 4080);
    cmdCalc.move(120, 4560, 1095, 375);
    cmdCalc.caption = "Calc.";
    cmdCalc.isDefault = true;
    cmdExit.move(1320, 4560, 1095, 375);
    cmdExit.caption = "Exit";
    // The note stays hidden until the first activation decides whether it is needed.
    lblNote.caption = kSourcesOnlyNote;
    lblNote.foreColor = kSourcesOnlyNoteColour;
    lblNote.visible = false;

    // Packed at loading too, so that a window that needs the note opens at its full size.
    onLoad = [this] { handleActivate(); };
    // Activating the window again, for example after the model was edited, repacks and re-decides
    // the note.
    onActivate = [this] { handleActivate(); };
    cmdCalc.onClick = [this] { onCalc(); };
    cmdExit.onClick = [this] { unload(); };
}

void FrmBCal::handleActivate()
{
    // Every activation repacks, so the request always holds the model as it is now.
    if (PackFieldRequest(store_, request_))
        packed_ = true;
    // packed_ is never set back to false. After a failed repack, the request and the note follow
    // the last pack that succeeded.
    showNote(packed_ && fieldLeavesMagnetisationOut(store_));
}

void FrmBCal::showNote(bool shown)
{
    // The note takes two lines between the last value and the buttons, which move down.
    constexpr double kNoteHeight = 480, kButtonsTop = 4560, kOuterHeight = 5040;
    // Returning when nothing changes keeps repeated activations from moving the buttons again.
    if (lblNote.visible == shown)
        return;
    lblNote.visible = shown;
    // Shown, the note spans 4440 to 4920, the buttons move to 5040 and the window grows to 5520.
    lblNote.move(120, kButtonsTop - 120, 2325, kNoteHeight);
    const double grow = shown ? kNoteHeight : 0;
    cmdCalc.top = cmdExit.top = kButtonsTop + grow;
    setOuterSize(width(), kOuterHeight + grow);
}

void FrmBCal::clearLabels(bool field)
{
    if (field)
        lblHx.caption = lblHy.caption = lblHz.caption = "";
    lblBx.caption = lblBy.caption = lblBz.caption = "";
}

void FrmBCal::onCalc()
{
    const Point3 p{text::leadingNumber(txtPosX.text()), text::leadingNumber(txtPosY.text()),
                   text::leadingNumber(txtPosZ.text())};
    // With no request ever packed, Calc does nothing, without a message.
    if (!packed_)
        return;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        clearLabels(true);
        showCoded(fieldmsg::badInput(kWindowCaption));
        return;
    }
    std::vector<Point3> h;
    // One point is evaluated, so `h` gets one vector, h[0].
    const Point3 points[] = {p};
    // A refusal and a result that is not finite both show the same not-computable message. Every
    // failure clears H and B alike.
    switch (evaluateField(request_, points, h, 1)) {
    case FieldEvaluation::Done:
        break;
    case FieldEvaluation::LibraryMissing:
        clearLabels(true);
        showCoded(fieldmsg::libraryMissing(kWindowCaption));
        return;
    case FieldEvaluation::Refused:
    case FieldEvaluation::NotFinite:
        clearLabels(true);
        showCoded(fieldmsg::notComputable(kWindowCaption));
        return;
    }
    // H stays on show even when B cannot be formed below.
    lblHx.caption = text::generalSingle(h[0].x);
    lblHy.caption = text::generalSingle(h[0].y);
    lblHz.caption = text::generalSingle(h[0].z);

    // The one-argument overload decides here whether the stored moments belong to the model. `m`
    // then holds the moment, or 0, 0, 0 outside every element.
    Point3 m = p;
    switch (LocateFieldPoint(store_, m)) {
    case FieldPointStatus::NoMoment:
        // Only B is cleared, so the H just computed stays visible beside the message.
        showCoded(fieldmsg::UK931);
        clearLabels(false);
        return;
    case FieldPointStatus::OnSurface:
        showCoded(fieldmsg::UK935);
        clearLabels(false);
        return;
    case FieldPointStatus::Located:
        break;
    }
    // B = μ0 (M + H). For example, with M = 0 and H = (0, 0, 1000), Bz ≈ 1.2566e-3 T.
    lblBx.caption = text::generalSingle((m.x + h[0].x) * kFieldMu0);
    lblBy.caption = text::generalSingle((m.y + h[0].y) * kFieldMu0);
    lblBz.caption = text::generalSingle((m.z + h[0].z) * kFieldMu0);
}

} // namespace kv::prepost
