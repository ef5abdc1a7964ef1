#include "prepost/edit/GroupSources.h"

#include "platform/text/Numbers.h"
#include "prepost/edit/EditEnv.h"

#include <cmath>

namespace kv::prepost {
namespace {

using Idx = std::size_t;

constexpr const char* kCurrentCaption = "電流の定義";
constexpr const char* kMagnetCaption = "初期磁化の定義";
constexpr const char* kNoMagnitude = "電流密度が定義されていません";
constexpr const char* kNoCurrentDirection = "電流の方向が定義されていません";
constexpr const char* kNoMagnetDirection = "初期磁化の方向が定義されていません";
constexpr const char* kBadGroup = "グループ番号には1以上の整数を指定して下さい。";

double length(const Point3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Point3 readVector(const ui::TextBox& x, const ui::TextBox& y, const ui::TextBox& z)
{
    return {text::leadingNumber(x.text()), text::leadingNumber(y.text()), text::leadingNumber(z.text())};
}

/// The unit direction into three boxes; "0" each for a zero vector.
void showDirection(ui::TextBox& x, ui::TextBox& y, ui::TextBox& z, const Point3& v)
{
    const double l = length(v);
    const bool zero = l == 0.0 || !std::isfinite(l);
    x.setText(zero ? "0" : text::generalDouble(v.x / l));
    y.setText(zero ? "0" : text::generalDouble(v.y / l));
    z.setText(zero ? "0" : text::generalDouble(v.z / l));
}


/// What every confirmed source edit invalidates.
void afterSourceEdit(const SourcesContext& ctx)
{
    disableFieldCommands(ctx.store);
    clearResultsValid(ctx.store);
    ctx.store.image.valid = 0;
    ctx.markModelModified();
}

std::unique_ptr<ui::Label> fixedLabel(ui::Form& f, std::size_t n, const char* text, double l, double t, double w)
{
    auto lab = std::make_unique<ui::Label>(f, "Label" + std::to_string(n + 1));
    lab->caption = text;
    lab->move(l, t, w, 255);
    return lab;
}

void placeUnit(ui::Label& unit1, ui::Label& unit2, double left, double top)
{
    unit1.caption = "A/m";
    unit1.move(left, top + 45, 375, 255);
    unit2.caption = "2";
    unit2.font.sizePt = 6;
    unit2.move(left + 375, top, 150, 195);
}

} // namespace

// ---- frmCurmagin ----------------------------------------------------------------------------

FrmCurmagin::FrmCurmagin(SourcesContext ctx) : Form("frmCurmagin"), ctx_(ctx)
{
    caption = "電流入力";
    borderStyle = ui::BorderStyle::FixedDialog;
    controlBox = false;
    minButton = maxButton = false;
    showInTaskbar = false;
    startUpPosition = ui::StartUpPosition::CenterOwner;
    setClientSize(3720, 2700);

    struct Row {
        ui::Label* label;
        const char* text;
        ui::TextBox* box;
    };
    double top = 120;
    for (const Row& r : {Row{&lblGroup, "グループ", &txtGroup}, Row{&lblAbs, "電流密度", &txtAbs}, Row{&lblX, "Ｘ方向", &txtX},
                         Row{&lblY, "Ｙ方向", &txtY}, Row{&lblZ, "Ｚ方向", &txtZ}}) {
        r.label->caption = r.text;
        r.label->move(120, top + 45, 1200, 255);
        r.box->move(1320, top, 1575, 300);
        top += 390;
    }
    placeUnit(lblUnit1, lblUnit2, 2940, 510);
    Command1.caption = "Ok";
    Command1.isDefault = true;
    Command1.move(480, 2160, 1215, 375);
    Command2.caption = "Cancel";
    Command2.isCancel = true;  // Escape presses it
    Command2.move(1920, 2160, 1215, 375);

    Command1.onClick = [this] { onOk(); };
    Command2.onClick = [this] { onCancel(); };
}

void FrmCurmagin::onOk()
{
    ModelStore& s = ctx_.store;
    const bool current = s.selection.mouseMode >= 23 && s.selection.mouseMode <= 25;
    const char* caption = current ? kCurrentCaption : kMagnetCaption;
    const std::optional<std::int32_t> group = text::roundToInt32(text::leadingNumber(txtGroup.text()));
    // Group numbers are 16-bit in the force lists and the group editor; a larger one would
    // also grow the source tables to its size.
    if (!group || *group < 1 || *group > kMaxSourceGroup) {
        ctx_.show(caption, "UK906", kBadGroup);
        return;
    }
    const Point3 d = readVector(txtX, txtY, txtZ);
    const double dl = length(d);
    // A zero magnitude or a zero direction is a zero vector, stored as the group's entry:
    // that is how a group's current is switched off. Only numbers that are no numbers
    // (beyond the double range, say) are refused.
    if (current) {
        const double m = text::leadingNumber(txtAbs.text());
        if (!std::isfinite(m)) {
            ctx_.show(caption, "UK100", kNoMagnitude);
            return;
        }
        if (!std::isfinite(dl)) {
            ctx_.show(caption, "UK101", kNoCurrentDirection);
            return;
        }
        const double f = m != 0.0 && dl != 0.0 ? m / dl : 0.0;
        const Point3 v{d.x * f, d.y * f, d.z * f};
        if (!std::isfinite(length(v))) {
            ctx_.show(caption, "UK100", kNoMagnitude);
            return;
        }
        s.newElement.currentInputVector = v;
    } else {
        const double f = dl != 0.0 ? 1.0 / dl : 0.0;
        const Point3 v{d.x * f, d.y * f, d.z * f};
        if (!std::isfinite(dl) || !std::isfinite(length(v))) {
            ctx_.show(caption, "UK102", kNoMagnetDirection);
            return;
        }
        s.newElement.magnetisationInputVector = v;
    }
    s.newElement.currentInputGroup = *group;
    afterSourceEdit(ctx_);
    s.exchangeValue = 0;
    unload();
}

void FrmCurmagin::onCancel()
{
    ctx_.store.exchangeValue = 1;
    unload();
}

void fillSourceInputDialog(FrmCurmagin& d, const CurrentInputRequest& req)
{
    d.caption = req.caption;
    for (ui::Control* c : std::initializer_list<ui::Control*>{&d.lblUnit1, &d.lblUnit2, &d.lblAbs, &d.txtAbs})
        c->visible = req.magnitudeShown;
    d.txtAbs.enabled = req.magnitudeShown;
    d.txtGroup.setText(req.txtGroup);
    d.txtAbs.setText(req.txtAbs);
    d.txtX.setText(req.txtX);
    d.txtY.setText(req.txtY);
    d.txtZ.setText(req.txtZ);
}

void showSourceInputDialog(const SourcesContext& ctx, const CurrentInputRequest& req)
{
    FrmCurmagin d(ctx);
    fillSourceInputDialog(d, req);
    d.showModal();
}

// ---- frmGrVectEd ----------------------------------------------------------------------------

FrmGrVectEd::FrmGrVectEd(SourcesContext ctx) : Form("frmGrVectEd"), ctx_(ctx)
{
    borderStyle = ui::BorderStyle::FixedDialog;
    controlBox = false;
    minButton = maxButton = false;
    showInTaskbar = false;
    startUpPosition = ui::StartUpPosition::CenterOwner;
    setClientSize(4320, 3420);

    labels_.push_back(fixedLabel(*this, labels_.size(), "グループ", 120, 165, 1080));
    cmbGroup.style = ui::ComboStyle::DropDownList;
    cmbGroup.move(1320, 120, 1935, 300);
    lblAbs.caption = "電流密度";
    lblAbs.move(120, 645, 1080, 255);
    txtAbs.move(1320, 600, 1575, 300);
    placeUnit(lblUnit1, lblUnit2, 2940, 600);
    double top = 990;
    for (auto [box, text] : {std::pair{&txtVectX, "X方向"}, std::pair{&txtVectY, "Y方向"}, std::pair{&txtVectZ, "Z方向"}}) {
        labels_.push_back(fixedLabel(*this, labels_.size(), text, 120, top + 45, 1080));
        box->move(1320, top, 1575, 300);
        top += 390;
    }
    cmdSet.caption = "更新";
    cmdSet.move(480, 2280, 1455, 375);
    cmdDelete.caption = "Delete";
    cmdDelete.move(2280, 2280, 1455, 375);
    cmdOk.caption = "Ok";
    cmdOk.move(480, 2880, 1455, 375);
    cmdCancel.caption = "Cancel";
    cmdCancel.isCancel = true;  // Escape presses it
    cmdCancel.move(2280, 2880, 1455, 375);

    onLoad = [this] { fill(); };
    cmbGroup.onClick = [this] { showSelected(); };
    for (ui::TextBox* t : {&txtAbs, &txtVectX, &txtVectY, &txtVectZ})
        t->onChange = [this] { cmdSet.enabled = true; };
    cmdSet.onClick = [this] { update(); };
    cmdDelete.onClick = [this] { onDelete(); };
    cmdOk.onClick = [this] { commit(); };
    cmdCancel.onClick = [this] { unload(); };
}

void FrmGrVectEd::fill()
{
    const bool current = currentMode();
    caption = current ? "電流の編集" : "初期磁化の編集";
    for (ui::Control* c : std::initializer_list<ui::Control*>{&lblAbs, &txtAbs, &lblUnit1, &lblUnit2})
        c->visible = current;
    cmbGroup.clear();
    itemGroup_.clear();
    cmdSet.enabled = cmdDelete.enabled = false;
    work_ = Work{};

    const ElementTable& el = ctx_.store.elements;
    std::int32_t highest = 0;
    for (std::int32_t e = 1; e <= el.count && static_cast<Idx>(e) < el.live.size(); ++e)
        if (el.live[static_cast<Idx>(e)] == 1 && el.group[static_cast<Idx>(e)] > highest)
            highest = el.group[static_cast<Idx>(e)];
    if (highest < 1)
        return;
    const Idx size = static_cast<Idx>(highest) + 1;
    work_.highest = highest;
    work_.used.assign(size, 0), work_.defined.assign(size, 0), work_.vector.assign(size, Point3{});
    for (std::int32_t e = 1; e <= el.count && static_cast<Idx>(e) < el.live.size(); ++e)
        if (el.live[static_cast<Idx>(e)] == 1 && el.group[static_cast<Idx>(e)] >= 1)
            work_.used[static_cast<Idx>(el.group[static_cast<Idx>(e)])] = 1;
    const VectorSet& t = current ? ctx_.store.results.current : ctx_.store.results.magnet;
    for (std::int32_t g = 1; g <= highest; ++g) {
        const Idx i = static_cast<Idx>(g);
        if (work_.used[i] != 1)
            continue;
        if (g <= t.count && i < t.present.size() && t.present[i] == 1) {
            work_.defined[i] = 1;
            work_.vector[i] = {t.x[i], t.y[i], t.z[i]};
        }
        itemGroup_.push_back(g);
        cmbGroup.addItem(work_.defined[i] == 1 ? std::to_string(g) + "   Defined" : std::to_string(g));
    }
    cmbGroup.setListIndex(0);
}

std::int32_t FrmGrVectEd::selectedGroup() const
{
    const int i = cmbGroup.listIndex();
    return i >= 0 && static_cast<Idx>(i) < itemGroup_.size() ? itemGroup_[static_cast<Idx>(i)] : 0;
}

void FrmGrVectEd::showSelected()
{
    const std::int32_t g = selectedGroup();
    if (g < 1)
        return;
    const Point3 v = work_.vector[static_cast<Idx>(g)];
    if (currentMode())
        txtAbs.setText(text::generalDouble(length(v)));
    showDirection(txtVectX, txtVectY, txtVectZ, v);
    cmdDelete.enabled = work_.defined[static_cast<Idx>(g)] == 1;
    cmdSet.enabled = false;
}

void FrmGrVectEd::relabel(std::int32_t g)
{
    const int index = cmbGroup.listIndex();
    const bool defined = work_.defined[static_cast<Idx>(g)] == 1;
    for (Idx i = 0; i < itemGroup_.size(); ++i)
        if (itemGroup_[i] == g) {
            cmbGroup.removeItem(static_cast<int>(i));
            cmbGroup.addItem(defined ? std::to_string(g) + "   Defined" : std::to_string(g), static_cast<int>(i));
        }
    // Relabelling puts a new item in place of the chosen one; the choice stays on it, quietly.
    if (cmbGroup.listIndex() != index) {
        auto keep = cmbGroup.onClick;
        cmbGroup.onClick = nullptr;
        cmbGroup.setListIndex(index);
        cmbGroup.onClick = keep;
    }
}

bool FrmGrVectEd::update()
{
    const std::int32_t g = selectedGroup();
    if (g < 1)
        return false;
    const bool current = currentMode();
    const Point3 d = readVector(txtVectX, txtVectY, txtVectZ);
    const double sq = d.x * d.x + d.y * d.y + d.z * d.z;
    double m = 1.0;
    if (current) {
        m = text::leadingNumber(txtAbs.text());
        if (m == 0.0 || !std::isfinite(m)) {
            ctx_.show(kCurrentCaption, "UK100", kNoMagnitude);
            return false;
        }
        if (sq == 0.0 || !std::isfinite(sq)) {
            ctx_.show(kCurrentCaption, "UK101", kNoCurrentDirection);
            return false;
        }
    } else if (sq == 0.0 || !std::isfinite(sq)) {
        ctx_.show(kMagnetCaption, "UK102", kNoMagnetDirection);
        return false;
    }
    const double f = m / std::sqrt(sq);
    work_.defined[static_cast<Idx>(g)] = 1;
    work_.vector[static_cast<Idx>(g)] = {d.x * f, d.y * f, d.z * f};
    relabel(g);
    cmdSet.enabled = false;
    cmdDelete.enabled = true;
    return true;
}

void FrmGrVectEd::onDelete()
{
    const std::int32_t g = selectedGroup();
    if (g < 1)
        return;
    work_.defined[static_cast<Idx>(g)] = 0;
    relabel(g);
    cmdDelete.enabled = false;
}

void FrmGrVectEd::commit()
{
    if (cmdSet.enabled)
        update();  // a refused update does not stop the commit
    const bool current = currentMode();
    std::int32_t n = 0;
    for (std::int32_t g = 1; g <= work_.highest; ++g)
        if (work_.defined[static_cast<Idx>(g)] == 1)
            n = g;
    VectorSet& t = current ? ctx_.store.results.current : ctx_.store.results.magnet;
    t = VectorSet{};
    const Idx size = static_cast<Idx>(n) + 1;
    t.x.assign(size, 0.0), t.y.assign(size, 0.0), t.z.assign(size, 0.0), t.present.assign(size, 0);
    t.count = n;
    for (std::int32_t g = 1; g <= n; ++g) {
        const Idx i = static_cast<Idx>(g);
        if (work_.defined[i] != 1)
            continue;
        t.x[i] = work_.vector[i].x, t.y[i] = work_.vector[i].y, t.z[i] = work_.vector[i].z, t.present[i] = 1;
    }
    ctx_.store.window.setEnabled(current ? "mnuCurrdisp" : "mnuMagdisp", n > 0);
    work_ = Work{};
    afterSourceEdit(ctx_);
    unload();
}

} // namespace kv::prepost
