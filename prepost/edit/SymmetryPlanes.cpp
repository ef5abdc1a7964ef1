#include "prepost/edit/SymmetryPlanes.h"

#include "platform/text/Numbers.h"
#include "prepost/edit/EditEnv.h"

#include <cmath>

namespace kv::prepost {
namespace {

using Idx = std::size_t;

Point3 readVector(const ui::TextBox& x, const ui::TextBox& y, const ui::TextBox& z)
{
    return {text::leadingNumber(x.text()), text::leadingNumber(y.text()), text::leadingNumber(z.text())};
}

void showSingle(ui::TextBox& x, ui::TextBox& y, ui::TextBox& z, const Point3& p)
{
    x.setText(text::generalSingle(p.x));
    y.setText(text::generalSingle(p.y));
    z.setText(text::generalSingle(p.z));
}

std::unique_ptr<ui::Label> fixedLabel(ui::Form& f, std::vector<std::unique_ptr<ui::Label>>& list, const char* text,
                                      double l, double t, double w, ui::Alignment a = ui::Alignment::Left)
{
    auto lab = std::make_unique<ui::Label>(f, "Label" + std::to_string(list.size() + 1));
    lab->caption = text;
    lab->alignment = a;
    lab->move(l, t, w, 255);
    return lab;
}

/// Places the symmetric / antisymmetric choice of both plane dialogs, its frame at `top`.
void placeTypeFrame(ui::Frame& frame, ui::OptionButton& symmetric, ui::OptionButton& antisymmetric, double top)
{
    frame.caption = "対称性";
    frame.move(120, top, 5280, 615);
    symmetric.caption = "対称面";
    symmetric.move(240, 270, 1800, 255);
    antisymmetric.caption = "反対称面";
    antisymmetric.move(2400, 270, 1800, 255);
}

/// Places the common rows of both plane dialogs: the X/Y/Z heads, the point row and the
/// vector row, with their labels.
void placeRows(ui::Form& f, std::vector<std::unique_ptr<ui::Label>>& labels, double top, const char* xyz[3],
               ui::TextBox* point[3], ui::TextBox* vec[3])
{
    for (int i = 0; i < 3; ++i) {
        labels.push_back(fixedLabel(f, labels, xyz[i], 1080 + 1080.0 * i, top, 960, ui::Alignment::Center));
        point[i]->move(1080 + 1080.0 * i, top + 300, 960, 300);
        vec[i]->move(1080 + 1080.0 * i, top + 780, 960, 300);
    }
    labels.push_back(fixedLabel(f, labels, "点", 120, top + 345, 900));
    labels.push_back(fixedLabel(f, labels, "を通り", 4380, top + 345, 900));
    labels.push_back(fixedLabel(f, labels, "ベクトル", 120, top + 825, 900));
    labels.push_back(fixedLabel(f, labels, "に垂直な面", 4380, top + 825, 1100));
}

} // namespace

void growPlaneTable(SymmetryPlaneTable& t, std::int32_t slot)
{
    if (slot <= t.planeSlotCount)
        return;
    const Idx size = static_cast<Idx>(slot) + 1;
    t.planeDefined.resize(size, 0);
    t.planeType.resize(size, 0);
    t.planePoint.resize(size, Point3{});
    t.planeNormal.resize(size, Point3{});
    t.planeSlotCount = slot;
}

std::int16_t setSymmetryPlaneFromNodes(ModelStore& store, std::int32_t node1, std::int32_t node2, std::int32_t node3,
                                       std::int32_t slot)
{
    const NodeTable& nodes = store.nodes;
    for (std::int32_t k : {node1, node2, node3})
        if (k < 1 || k > nodes.count || static_cast<Idx>(k) >= nodes.x.size())
            return 1;
    if (slot < 1)
        return 1;
    auto at = [&](std::int32_t k) {
        const Idx i = static_cast<Idx>(k);
        return Point3{nodes.x[i], nodes.y[i], nodes.z[i]};
    };
    const Point3 a = at(node1), b = at(node2), c = at(node3);
    const Point3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    const Point3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len == 0.0 || !std::isfinite(len))
        return 1;
    SymmetryPlaneTable& t = store.symmetry;
    growPlaneTable(t, slot);
    const double r = 1.0 / len;
    t.planePoint[static_cast<Idx>(slot)] = a;
    t.planeNormal[static_cast<Idx>(slot)] = {n.x * r, n.y * r, n.z * r};
    return 0;
}

void applyPlaneChangeUpdates(const SourcesContext& ctx)
{
    ModelStore& s = ctx.store;
    s.caches = DrawCacheFlags{};
    s.image.valid = 0;
    ctx.markModelModified();
    disableFieldCommands(s);
    clearResultsValid(s);
}

// ---- frmMirror ------------------------------------------------------------------------------

FrmMirror::FrmMirror(SourcesContext ctx) : Form("frmMirror"), ctx_(ctx)
{
    borderStyle = ui::BorderStyle::FixedDialog;
    minButton = maxButton = false;
    showInTaskbar = false;
    startUpPosition = ui::StartUpPosition::CenterOwner;
    setClientSize(5520, 2880);

    placeTypeFrame(frmType, optFix, optFree, 60);
    const char* heads[3] = {"Ｘ", "Ｙ", "Ｚ"};
    ui::TextBox* point[3] = {&txtX, &txtY, &txtZ};
    ui::TextBox* vec[3] = {&txtVx, &txtVy, &txtVz};
    placeRows(*this, labels_, 780, heads, point, vec);
    cmdOk.caption = "Ok";
    cmdOk.isDefault = true;
    cmdOk.move(1560, 2280, 1095, 375);
    cmdCancel.caption = "Cancel";
    cmdCancel.isCancel = true;
    cmdCancel.move(2880, 2280, 1095, 375);

    onLoad = [this] { handleLoad(); };
    cmdOk.onClick = [this] { onOk(); };
    cmdCancel.onClick = [this] { onCancel(); };
}

void FrmMirror::handleLoad()
{
    SymmetryPlaneTable& t = ctx_.store.symmetry;
    slot_ = t.nextPlaneSlot < 1 ? 1 : t.nextPlaneSlot;
    growPlaneTable(t, slot_);
    optFix.setValue(true);
    showSingle(txtX, txtY, txtZ, t.planePoint[static_cast<Idx>(slot_)]);
    showSingle(txtVx, txtVy, txtVz, t.planeNormal[static_cast<Idx>(slot_)]);
}

void FrmMirror::onOk()
{
    const Point3 v = readVector(txtVx, txtVy, txtVz);
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0.0 || !std::isfinite(len)) {
        ctx_.show(kPlaneCaption, "UK153", kPlaneUndefined);
        return;
    }
    SymmetryPlaneTable& t = ctx_.store.symmetry;
    growPlaneTable(t, slot_);
    const Idx s = static_cast<Idx>(slot_);
    const double r = 1.0 / len;
    t.planePoint[s] = readVector(txtX, txtY, txtZ);
    t.planeNormal[s] = {v.x * r, v.y * r, v.z * r};
    t.planeType[s] = optFix.value() ? 0 : 1;
    // The target slot is an empty one; a slot defined already is not counted twice.
    if (t.planeDefined[s] != 1)
        ++t.definedPlaneCount;
    t.planeDefined[s] = 1;
    applyPlaneChangeUpdates(ctx_);
    unload();
}

void FrmMirror::onCancel()
{
    SymmetryPlaneTable& t = ctx_.store.symmetry;
    const Idx s = static_cast<Idx>(slot_);
    if (s < t.planeDefined.size()) {
        if (t.planeDefined[s] == 1)
            --t.definedPlaneCount;
        t.planeDefined[s] = 0;
    }
    unload();
}

// ---- frmMirrorEd ----------------------------------------------------------------------------

FrmMirrorEd::FrmMirrorEd(SourcesContext ctx) : Form("frmMirrorEd"), ctx_(ctx)
{
    caption = kPlaneEditorCaption;
    borderStyle = ui::BorderStyle::FixedDialog;
    controlBox = false;
    minButton = maxButton = false;
    showInTaskbar = false;
    startUpPosition = ui::StartUpPosition::CenterOwner;
    setClientSize(5520, 3900);

    labels_.push_back(fixedLabel(*this, labels_, "対称面", 120, 165, 900));
    cmbMirrorNumb.style = ui::ComboStyle::DropDownList;
    cmbMirrorNumb.move(1080, 120, 2400, 300);
    placeTypeFrame(frmMirrorType, optFix, optFree, 600);
    const char* heads[3] = {"X", "Y", "Z"};
    ui::TextBox* point[3] = {&txtPx, &txtPy, &txtPz};
    ui::TextBox* vec[3] = {&txtVx, &txtVy, &txtVz};
    placeRows(*this, labels_, 1320, heads, point, vec);
    struct B {
        ui::CommandButton* b;
        const char* text;
        double left, top;
    };
    for (const B& b : {B{&cmdAdd, "追加", 120, 2820}, B{&cmdInsert, "挿入", 1440, 2820}, B{&cmdDelete, "削除", 2760, 2820},
                       B{&cmdSet, "更新", 4080, 2820}, B{&cmdOk, "Ok", 2760, 3360}, B{&cmdCancel, "Cancel", 4080, 3360}}) {
        b.b->caption = b.text;
        b.b->move(b.left, b.top, 1215, 375);
    }
    // Enter cancels: nothing is written by accident. Escape cancels too.
    cmdCancel.isDefault = true;
    cmdCancel.isCancel = true;
    optFix.setValue(true);

    onLoad = [this] { handleLoad(); };
    cmbMirrorNumb.onClick = [this] {
        if (cmbMirrorNumb.listIndex() >= 0)
            showEntry(cmbMirrorNumb.listIndex() + 1);
    };
    for (ui::TextBox* t : {&txtPx, &txtPy, &txtPz, &txtVx, &txtVy, &txtVz})
        t->onChange = [this] { cmdSet.enabled = true; };
    optFix.onClick = [this] { cmdSet.enabled = true; };
    optFree.onClick = [this] { cmdSet.enabled = true; };
    cmdAdd.onClick = [this] { onAdd(); };
    cmdInsert.onClick = [this] { onInsert(); };
    cmdDelete.onClick = [this] { onDelete(); };
    cmdSet.onClick = [this] { onUpdate(); };
    cmdOk.onClick = [this] { onOk(); };
    cmdCancel.onClick = [this] { unload(); };
}

std::string FrmMirrorEd::itemText(int k, const Entry& e)
{
    return e.defined == 1 ? std::to_string(k) + "   Defined" : std::to_string(k);
}

void FrmMirrorEd::handleLoad()
{
    cmbMirrorNumb.clear();
    entries_.clear();
    const SymmetryPlaneTable& t = ctx_.store.symmetry;
    if (t.planeSlotCount <= 0) {
        definedCount_ = 0;
        cmbMirrorNumb.enabled = false;
        cmdDelete.enabled = cmdInsert.enabled = cmdSet.enabled = false;
        return;
    }
    for (std::int32_t s = 1; s <= t.planeSlotCount; ++s) {
        const Idx i = static_cast<Idx>(s);
        Entry e;
        if (i < t.planeDefined.size()) {
            e.defined = t.planeDefined[i] == 1 ? 1 : 0;
            e.type = t.planeType[i];
            e.point = t.planePoint[i];
            e.normal = t.planeNormal[i];
        }
        entries_.push_back(e);
    }
    definedCount_ = t.definedPlaneCount;
    for (int k = 1; k <= static_cast<int>(entries_.size()); ++k)
        cmbMirrorNumb.addItem(itemText(k, entries_[static_cast<Idx>(k - 1)]));
    cmbMirrorNumb.enabled = true;
    cmbMirrorNumb.setListIndex(0);
    cmdInsert.enabled = true;
    cmdSet.enabled = false;
}

void FrmMirrorEd::showEntry(int k)
{
    if (k < 1 || k > static_cast<int>(entries_.size()))
        return;
    const Entry& e = entries_[static_cast<Idx>(k - 1)];
    showSingle(txtPx, txtPy, txtPz, e.point);
    showSingle(txtVx, txtVy, txtVz, e.normal);
    if (e.type != 0)
        optFree.setValue(true);
    else
        optFix.setValue(true);
    if (e.defined == 1)
        cmdDelete.enabled = true;
}

void FrmMirrorEd::relabelFrom(int k)
{
    for (int i = k; i <= cmbMirrorNumb.listCount(); ++i) {
        // A combo item's text is changed by putting a new item in its place.
        cmbMirrorNumb.removeItem(i - 1);
        cmbMirrorNumb.addItem(itemText(i, entries_[static_cast<Idx>(i - 1)]), i - 1);
    }
}

void FrmMirrorEd::onAdd()
{
    entries_.push_back(Entry{});
    const int k = static_cast<int>(entries_.size());
    cmbMirrorNumb.addItem(itemText(k, entries_.back()));
    cmbMirrorNumb.enabled = true;
    cmdInsert.enabled = cmdDelete.enabled = cmdAdd.enabled = false;
    cmbMirrorNumb.setListIndex(k - 1);
}

void FrmMirrorEd::onInsert()
{
    const int k = cmbMirrorNumb.listIndex() + 1;
    if (k < 1)
        return;
    entries_.insert(entries_.begin() + (k - 1), Entry{});
    cmbMirrorNumb.addItem(itemText(static_cast<int>(entries_.size()), entries_.back()));
    relabelFrom(k);
    cmdInsert.enabled = cmdDelete.enabled = cmdAdd.enabled = false;
    cmbMirrorNumb.setListIndex(k - 1);
}

void FrmMirrorEd::onDelete()
{
    const int k = cmbMirrorNumb.listIndex() + 1;
    if (k < 1 || entries_[static_cast<Idx>(k - 1)].defined != 1)
        return;
    if (cmbMirrorNumb.listCount() == 1) {
        cmbMirrorNumb.removeItem(0);
        entries_.clear();
        definedCount_ = 0;
        cmbMirrorNumb.enabled = cmdDelete.enabled = cmdInsert.enabled = false;
    } else {
        entries_.erase(entries_.begin() + (k - 1));
        cmbMirrorNumb.removeItem(k - 1);
        relabelFrom(k);
        const int at = k <= cmbMirrorNumb.listCount() ? k : cmbMirrorNumb.listCount();
        cmbMirrorNumb.setListIndex(at - 1);
        --definedCount_;
    }
    cmdSet.enabled = false;
}

void FrmMirrorEd::onUpdate()
{
    const int k = cmbMirrorNumb.listIndex() + 1;
    if (k < 1 || k > static_cast<int>(entries_.size()))
        return;
    Entry& e = entries_[static_cast<Idx>(k - 1)];
    e.point = readVector(txtPx, txtPy, txtPz);
    e.type = optFix.value() ? 0 : 1;
    const Point3 v = readVector(txtVx, txtVy, txtVz);
    const double sq = v.x * v.x + v.y * v.y + v.z * v.z;
    if (sq == 0.0 || !std::isfinite(sq)) {
        ctx_.show(kPlaneEditorCaption, "UK154", kPlaneUndefined);
        return;
    }
    const double r = 1.0 / std::sqrt(sq);
    e.normal = {v.x * r, v.y * r, v.z * r};
    txtVx.setText(text::generalDouble(e.normal.x));
    txtVy.setText(text::generalDouble(e.normal.y));
    txtVz.setText(text::generalDouble(e.normal.z));
    if (e.defined != 1) {
        e.defined = 1;
        ++definedCount_;
        cmdDelete.enabled = true;
        cmbMirrorNumb.removeItem(k - 1);
        cmbMirrorNumb.addItem(itemText(k, e), k - 1);
        cmbMirrorNumb.setListIndex(k - 1);
    }
    cmdInsert.enabled = cmdDelete.enabled = definedCount_ > 0;
    cmdAdd.enabled = true;
    cmdSet.enabled = false;
}

void FrmMirrorEd::onOk()
{
    if (cmdSet.enabled)
        onUpdate();
    SymmetryPlaneTable& t = ctx_.store.symmetry;
    std::int32_t m = 0;
    for (const Entry& e : entries_)
        m += e.defined == 1 ? 1 : 0;
    if (definedCount_ <= 0 || m == 0) {
        t.clearPlanes();
    } else {
        t.clearPlanes();
        growPlaneTable(t, m);
        Idx s = 0;
        for (const Entry& e : entries_) {
            if (e.defined != 1)
                continue;
            ++s;
            t.planeDefined[s] = 1;
            t.planeType[s] = e.type;
            t.planePoint[s] = e.point;
            t.planeNormal[s] = e.normal;
        }
        t.definedPlaneCount = m;
    }
    applyPlaneChangeUpdates(ctx_);
    unload();
}

} // namespace kv::prepost
