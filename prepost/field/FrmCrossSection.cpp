/*
 * Computes the magnetic flux through a cross-section whose corners are the nodes picked before the
 * window opened, and the mean flux density over it. Loading packs the field request and copies the
 * picked node numbers. Calc validates the division count, runs computeCrossSectionFlux with a
 * progress callback that drives a red bar, and shows either a coded message or the flux, the mean
 * B and an all-on-surface warning. Exit clears the pick, through the given callback or directly,
 * and disables the menu item before unloading.
 */
#include "prepost/field/FrmCrossSection.h"

#include "platform/text/Numbers.h"
#include "prepost/field/CrossSectionFlux.h"
#include "prepost/field/FieldMessages.h"
#include "prepost/windowapi/FrmInf.h"

#include <cmath>

namespace kv::prepost {
namespace {

// Adapts a CodedMessage to showMessage's caption, code and text order. UK936 passes an empty
// caption.
void showCoded(const CodedMessage& m) { showMessage(m.caption, m.code, m.text); }

} // namespace

// cancelSelection may be empty, and onExit then clears the selection itself.
FrmCrossSection::FrmCrossSection(ModelStore& store, std::function<void(ModelStore&)> cancelSelection)
    : Form("frmCrossSection"), store_(store), cancelSelection_(std::move(cancelSelection))
{
    caption = "断面磁束";
    borderStyle = ui::BorderStyle::FixedSingle;
    controlBox = false;
    minButton = maxButton = false;
    startUpPosition = ui::StartUpPosition::WindowsDefault;
    setOuterSize(2355, 4620);

    txtNDiv.move(1200, 120, 615, 270);
    txtNDiv.setText("10");
    lblCrossSectionFlux.move(120, 1080, 1575, 255);
    lblBx.move(720, 2280, 1455, 255);
    lblBy.move(720, 2640, 1455, 255);
    lblBz.move(720, 3000, 1455, 255);
    lblWarning.move(120, 3360, 2175, 615);
    // This text is shown only when a run reports that all of its points lay on element surfaces.
    lblWarning.caption = "指定された断面は要素表面上なので、計算結果は０になります";
    lblWarning.wordWrap = true;
    lblWarning.visible = false;
    shpProgress.move(120, 3720, 2055, 255);
    shpProgress.visible = false;
    // The red bar sits over shpProgress and is widened to a fraction of its width as the run
    // advances.
    pctProgress.move(120, 3720, 855, 255);
    pctProgress.backColor = draw::rgb(255, 0, 0);
    pctProgress.border = false;
    pctProgress.visible = false;
    cmdCalc.move(120, 4080, 975, 375);
    cmdCalc.caption = "Calc.";
    cmdCalc.isDefault = true;
    cmdClose.move(1200, 4080, 975, 375);
    cmdClose.caption = "Exit";
    lblNote.caption = kSourcesOnlyNote;
    lblNote.foreColor = kSourcesOnlyNoteColour;
    lblNote.visible = false;

    // The fixed labels are owned by fixedLabels_ and named Label1, Label2 and so on, in the order
    // they are made.
    const auto label = [this](const char* text, double left, double top, double width) {
        auto l = std::make_unique<ui::Label>(*this, "Label" + std::to_string(fixedLabels_.size() + 1));
        l->caption = text;
        l->move(left, top, width, 255);
        fixedLabels_.push_back(std::move(l));
    };
    label("分割数", 360, 120, 735);
    label("断面磁束", 120, 720, 1215);
    label("Wb", 1800, 1080, 375);
    label("平均磁束密度(T)", 120, 1920, 1935);
    // The component names end where their values start.
    label("X成分", 120, 2280, 600);
    label("Y成分", 120, 2640, 600);
    label("Z成分", 120, 3000, 600);

    onLoad = [this] { handleLoad(); };
    cmdCalc.onClick = [this] { onCalc(); };
    cmdClose.onClick = [this] { onExit(); };
}

void FrmCrossSection::handleLoad()
{
    // packed_ is assigned on each load, so a failed pack disables Calc instead of keeping an older
    // request.
    packed_ = PackFieldRequest(store_, request_);
    const Selection& sel = store_.selection;
    corners_.clear();
    // Picked nodes start at index 1. The copy stops at the picked count or at the end of the
    // array, whichever comes first.
    for (std::int32_t i = 1; i <= sel.pickedNodeCount && static_cast<std::size_t>(i) < sel.pickedNodes.size(); ++i)
        corners_.push_back(sel.pickedNodes[static_cast<std::size_t>(i)]);
    lblWarning.visible = false;
    showNote(packed_ && fieldLeavesMagnetisationOut(store_));
}

void FrmCrossSection::showNote(bool shown)
{
    // The note takes two lines below the progress bar; the buttons move down under it.
    constexpr double kNoteHeight = 480, kButtonsTop = 4080, kOuterHeight = 4620, kGap = 120;
    if (lblNote.visible == shown)
        return;
    lblNote.visible = shown;
    lblNote.move(120, kButtonsTop, 2115, kNoteHeight);
    // Shown, the note plus a gap adds 600: the buttons move to 4680 and the window grows to 5220.
    const double grow = shown ? kNoteHeight + kGap : 0;
    cmdCalc.top = cmdClose.top = kButtonsTop + grow;
    setOuterSize(width(), kOuterHeight + grow);
}

void FrmCrossSection::endProgress()
{
    mousePointer = ui::MousePointer::Default;
    shpProgress.visible = false;
    pctProgress.visible = false;
    pctProgress.width = 0;
}

void FrmCrossSection::onCalc()
{
    const double typed = text::leadingNumber(txtNDiv.text());
    // A parsed value with no int32 result is sorted by sign. "0" gives UK936, "-1e20" gives UK936
    // and "1e20" gives bad input.
    const std::optional<std::int32_t> n = text::roundToInt32(typed);
    if (n && *n <= 0) {
        showCoded(fieldmsg::UK936);
        return;
    }
    if (!n) {
        showCoded(typed < 0 ? fieldmsg::UK936 : fieldmsg::badInput(kCrossCaption));
        return;
    }
    // Counts above kMaxCrossDivisions are refused as too large.
    if (*n > kMaxCrossDivisions) {
        showCoded(fieldmsg::badInput(kCrossCaption));
        return;
    }
    // With no request, or fewer than three corners, there is no section to integrate, and Calc
    // returns without a message.
    if (!packed_ || corners_.size() < 3)
        return;

    mousePointer = ui::MousePointer::Hourglass;
    lblWarning.visible = false;
    pctProgress.width = 0;
    shpProgress.visible = pctProgress.visible = true;
    refresh();
    // The bar moves with every point; the window is painted about a hundred times a run.
    double painted = 0.0;
    // The callback receives the finished fraction. It repaints only when the fraction has advanced
    // by at least 0.01 since the last paint, or has reached 1.
    const CrossSectionResult r = computeCrossSectionFlux(store_, request_, corners_, *n, [&](double done) {
        pctProgress.width = shpProgress.width * done;
        if (done - painted >= 0.01 || done >= 1.0) {
            painted = done;
            refresh();
        }
    });
    // The progress is cleared before any message, so a message box never sits over a half-drawn
    // bar.
    endProgress();
    if (r.message) {
        refresh();
        showCoded(*r.message);
        return;
    }
    lblCrossSectionFlux.caption = text::generalSingle(r.flux);
    lblBx.caption = text::generalSingle(r.meanB.x);
    lblBy.caption = text::generalSingle(r.meanB.y);
    lblBz.caption = text::generalSingle(r.meanB.z);
    // The warning is hidden at the start of each run and shown again only when this run's result
    // says every point lay on a surface.
    lblWarning.visible = r.allOnSurface;
    refresh();
}

void FrmCrossSection::onExit()
{
    // Without a callback, the picked node and element lists are reset to count 0, each keeping
    // only the unused entry 0.
    if (cancelSelection_) {
        cancelSelection_(store_);
    } else {
        store_.selection.pickedNodeCount = 0;
        store_.selection.pickedNodes.assign(1, 0);
        store_.selection.pickedElementCount = 0;
        store_.selection.pickedElements.assign(1, 0);
    }
    // Disabling the menu item means a new pick is needed before the tool can be opened again.
    store_.window.setEnabled("mnuCrossFlux", false);
    unload();
}

} // namespace kv::prepost
