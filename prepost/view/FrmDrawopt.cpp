#include "prepost/view/FrmDrawopt.h"

#include "prepost/model/Defaults.h"
#include "prepost/model/ResultsOwnership.h"
#include "platform/text/Numbers.h"

#include <cmath>
#include <string>
#include <string_view>

namespace kv::prepost {

int drawMethodOf(int frame1, int frame2)
{
    static constexpr int table[3][4] = {{0, 1, 2, 3}, {4, -1, 5, 6}, {7, 7, 7, 7}};
    if (frame1 < 0 || frame1 > 2 || frame2 < 0 || frame2 > 3)
        return -1;
    return table[frame1][frame2];
}

bool changesCacheSet(int oldMethod, int newMethod)
{
    const auto set = [](int m) { return (m == 2 || m == 3 || m >= 7) ? 1 : (m >= 4 && m <= 6) ? 2 : 0; };
    const int a = set(oldMethod), b = set(newMethod);
    return a != 0 && b != 0 && a != b;
}

FrmDrawopt::FrmDrawopt(ModelStore& store, std::function<void(ModelStore&)> buildSymmetryImages)
    : Form("frmDrawopt"), store_(store), buildSymmetryImages_(std::move(buildSymmetryImages))
{
    caption = "描画オプション";
    borderStyle = ui::BorderStyle::FixedDialog;
    controlBox = false;
    minButton = maxButton = false;
    setClientSize(5640, 4560);

    Frame1.move(120, 120, 2520, 1500);
    Frame1.caption = "表示方法";
    optMesh.move(180, 300, 2200, 300);
    optMesh.caption = "ワイヤー(分割図)";
    optBound.move(180, 680, 2200, 300);
    optBound.caption = "ワイヤー(境界線)";
    optPolygon.move(180, 1060, 2200, 300);
    optPolygon.caption = "塗りつぶし";

    Frame2.move(2880, 120, 2640, 1880);
    Frame2.caption = "描画方法";
    optNormal.move(180, 300, 2340, 300);
    optNormal.caption = "標準";
    optBlock.move(180, 680, 2340, 300);
    optBlock.caption = "縮小表示";
    optHidden.move(180, 1060, 2340, 300);
    optHidden.caption = "陰線処理（実線）";
    optDash.move(180, 1440, 2340, 300);
    optDash.caption = "陰線処理（破線）";

    frmFullpart.move(120, 1740, 2520, 1140);
    frmFullpart.caption = "表示範囲";
    optFull.move(180, 300, 2200, 300);
    optFull.caption = "全体表示";
    optPart.move(180, 680, 2200, 300);
    optPart.caption = "部分表示";

    Label1.move(3000, 2200, 800, 285);
    Label1.caption = "縮小率";
    txtShrink.move(3840, 2160, 1000, 330);
    Label2.move(4920, 2200, 400, 285);
    Label2.caption = "％";

    chkGrcntr.move(3000, 2640, 2500, 300);
    chkGrcntr.caption = "要素中心の表示";
    chkNodedisp.move(3000, 3000, 2500, 300);
    chkNodedisp.caption = "節点の表示";
    chkAxis.move(3000, 3360, 2500, 300);
    chkAxis.caption = "座標軸の表示";

    Command1.move(1200, 3960, 1300, 420);
    Command1.caption = "Ok";
    Command1.isDefault = true;
    Command2.move(3120, 3960, 1300, 420);
    Command2.caption = "Cancel";
    Command2.isCancel = true;

    // The enabling rules, run on each click and, through selecting from code, on opening.
    optMesh.onClick = [this] {
        optBlock.enabled = optHidden.enabled = optDash.enabled = true;
        enableShrink(true);
        enableSwitches(optNormal.value() || optBlock.value());
        enableRange();
    };
    optBound.onClick = [this] {
        optHidden.enabled = optDash.enabled = true;
        optBlock.enabled = false;
        enableShrink(false);
        if (optBlock.value())
            optNormal.setValue(true);
        enableSwitches(false);
        enableRange();
    };
    optPolygon.onClick = [this] {
        optBlock.enabled = optHidden.enabled = optDash.enabled = false;
        enableShrink(false);
        enableSwitches(false);
        if (optBlock.value() || optHidden.value() || optDash.value())
            optNormal.setValue(true);
        enableRange();
    };
    optNormal.onClick = [this] {
        enableShrink(false);
        enableSwitches(optMesh.value());
        enableRange();
    };
    optBlock.onClick = [this] {
        enableShrink(true);
        enableSwitches(true);
    };
    optHidden.onClick = optDash.onClick = [this] {
        enableSwitches(false);
        enableShrink(false);
    };

    onLoad = [this] { onLoadForm(); };
    Command1.onClick = [this] { onOk(); };
    Command2.onClick = [this] { unload(); };
}

void FrmDrawopt::enableShrink(bool on) { txtShrink.enabled = Label1.enabled = Label2.enabled = on; }
void FrmDrawopt::enableSwitches(bool on) { chkNodedisp.enabled = chkGrcntr.enabled = on; }
void FrmDrawopt::enableRange()
{
    frmFullpart.enabled = optFull.enabled = optPart.enabled = store_.symmetry.definedPlaneCount > 0;
}

void FrmDrawopt::onLoadForm()
{
    const DrawOptions& d = store_.draw;
    workingMethod_ = d.drawMethod;
    workingWhole_ = d.wholeSymmetricModel;

    // Str$ of the single-precision percentage: a blank before a non-negative number.
    const float percent = static_cast<float>(d.shrinkRatio * 100.0);
    txtShrink.setText((percent >= 0 ? " " : "") + singleText(percent));

    static constexpr int pairs[8][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 2}, {1, 3}, {2, 0}};
    if (d.drawMethod >= 0 && d.drawMethod <= 7) {
        ui::OptionButton* first[3] = {&optMesh, &optBound, &optPolygon};
        ui::OptionButton* second[4] = {&optNormal, &optBlock, &optHidden, &optDash};
        const auto& pair = pairs[d.drawMethod];
        // Each selection runs its click handler; the frame's first, as the dialog opens.
        first[pair[0]]->setValue(true);
        second[pair[1]]->setValue(true);
    }
    (d.wholeSymmetricModel != 0 ? optFull : optPart).setValue(true);
    chkAxis.setValue(d.showAxes == 1 ? 1 : 0);
    chkNodedisp.setValue(d.showNodes == 1 ? 1 : 0);
    chkGrcntr.setValue(d.showCentres == 1 ? 1 : 0);
}

void FrmDrawopt::onOk()
{
    DrawOptions& d = store_.draw;
    const int frame1 = optMesh.value() ? 0 : optBound.value() ? 1 : optPolygon.value() ? 2 : -1;
    const int frame2 = optNormal.value() ? 0 : optBlock.value() ? 1 : optHidden.value() ? 2 : optDash.value() ? 3 : -1;
    if (frame1 == 2)
        d.drawMethod = 7;
    else if (const int m = drawMethodOf(frame1, frame2); m >= 0)
        d.drawMethod = static_cast<std::int16_t>(m);

    // The arrows of stored results come back only when those results are the model's: a model
    // read with the results of another mesh never offers them (the sources' arrows always).
    const bool resultsBelong = resultsBelongToModel(store_);
    for (const char* item : kArrowMenuItems)
        store_.window.setEnabled(item, !optPolygon.value() && (!isResultDisplayMenu(item) || resultsBelong));

    // A text that begins with no number stores 0. A number beyond the double range keeps
    // the ratio as it was, so no infinite factor reaches the shrunk picture.
    const double typed = text::leadingNumber(txtShrink.text());
    if (std::isfinite(typed) && std::isfinite(typed * 0.01))
        d.shrinkRatio = typed * 0.01;

    d.wholeSymmetricModel = (store_.symmetry.definedPlaneCount > 0 && optFull.value()) ? 1 : 0;
    if (store_.image.valid == 0 && optFull.value()) {
        store_.window.busyPointer = true;
        if (buildSymmetryImages_)
            buildSymmetryImages_(store_);
        store_.image.valid = 1;
        store_.window.busyPointer = false;
    }
    d.showAxes = chkAxis.value() == 1 ? 1 : 0;
    d.showNodes = (chkNodedisp.value() == 1 && chkNodedisp.enabled) ? 1 : 0;
    d.showCentres = (chkGrcntr.value() == 1 && chkGrcntr.enabled) ? 1 : 0;

    // The mesh and boundary pictures build into one storage: moving from one set to the
    // other drops both sets' entries (the tags of the lists guard the rest).
    if (d.drawMethod != workingMethod_ && changesCacheSet(workingMethod_, d.drawMethod)) {
        DrawCacheFlags& c = store_.caches;
        const std::int16_t paintOrder = c.paintOrderValid;
        c = DrawCacheFlags{};
        c.paintOrderValid = paintOrder;
    }
    if (d.wholeSymmetricModel != workingWhole_)
        store_.caches = DrawCacheFlags{};
    unload();
}

void showDrawOptionsDialog(ModelStore& store, std::function<void(ModelStore&)> buildSymmetryImages)
{
    FrmDrawopt dialog(store, std::move(buildSymmetryImages));
    dialog.showModal();
}

} // namespace kv::prepost
