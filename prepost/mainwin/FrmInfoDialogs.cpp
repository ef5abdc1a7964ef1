#include "prepost/mainwin/FrmInfoDialogs.h"

#include "platform/text/Numbers.h"
#include "prepost/model/ResultsOwnership.h"

#include <optional>

namespace kv::mainwin {

namespace {

std::size_t ix(std::int32_t n) { return static_cast<std::size_t>(n); }

void place(ui::Label& l, const char* text, double left, double top, double width = 1095)
{
    l.caption = text;
    l.move(left, top, width, 255);
}

void placeValue(ui::Label& l, double left, double top)
{
    l.move(left, top, 1455, 255);
    l.border = true;
}

void placeOk(ui::Form& f, ui::CommandButton& ok, double left, double top)
{
    ok.caption = "Ok";
    ok.isDefault = true;
    ok.move(left, top, 1215, 375);
    ok.onClick = [&f] { f.unload(); };
}

void dialogFrame(ui::Form& f, const char* caption, double width, double height)
{
    f.caption = caption;
    f.borderStyle = ui::BorderStyle::FixedDialog;
    f.minButton = f.maxButton = false;
    f.showInTaskbar = false;
    f.setClientSize(width, height);
}

// A stored vector result of element e, or nothing when the element lies beyond the set's
// count or carries no value.
std::optional<std::array<double, 3>> vectorOf(const prepost::VectorSet& s, std::int32_t e)
{
    if (e < 1 || s.count < e || ix(e) >= s.present.size() || s.present[ix(e)] != 1 || ix(e) >= s.x.size() ||
        ix(e) >= s.y.size() || ix(e) >= s.z.size())
        return std::nullopt;
    return std::array<double, 3>{s.x[ix(e)], s.y[ix(e)], s.z[ix(e)]};
}

std::optional<std::array<double, 3>> scalarOf(const prepost::ScalarSet& s, std::int32_t e)
{
    if (e < 1 || s.count < e || ix(e) >= s.present.size() || s.present[ix(e)] != 1 || ix(e) >= s.value.size())
        return std::nullopt;
    return std::array<double, 3>{s.value[ix(e)], 0, 0};
}

void showBlock(const ResultBlock& b, const std::optional<std::array<double, 3>>& v)
{
    const bool on = v.has_value();
    b.heading->enabled = on;
    for (std::size_t i = 0; i < 3; ++i) {
        if (b.axes[i])
            b.axes[i]->enabled = on;
        if (b.values[i])
            b.values[i]->caption = on ? text::generalSingle((*v)[i]) : std::string();
    }
}

// The hint of a command that needs exactly one pick.
void pickHint(prepost::ModelStore& store, prepost::MessageSink& messages, const prepost::CodedMessage& m)
{
    if (store.app.statusBarShown == 1)
        store.window.lblGuide = m.text;
    else
        messages.show(m);
}

} // namespace

std::string elementTypeName(int type)
{
    switch (type) {
    case 1: return "六面体一定要素";
    case 2: return "三角柱一定要素";
    case 3: return "三角錐一定要素";
    case 4: return "直方体一定要素";
    case 5: return "六面体複合要素";
    case 6: return "三角柱複合要素";
    case 7: return "三角錐複合要素";
    case 8: return "直方体複合要素";
    case 101: return "四角形一定要素";
    case 102: return "三角形一定要素";
    case 103: return "四角形複合要素";
    case 104: return "三角形複合要素";
    default: return {};
    }
}

FrmEleinf::FrmEleinf(const prepost::ModelStore& store) : Form("frmEleinf"), store_(store)
{
    dialogFrame(*this, "要素種類", 5625, 6615);
    place(Label1, "要素番号", 120, 120);
    place(Label2, "グループ", 120, 720);
    place(Label3, "材質", 120, 1080);
    place(Label4, "要素タイプ", 120, 1440);
    placeValue(lblElemnum, 1320, 120);
    placeValue(lblGroup, 1320, 720);
    lblProp.move(1320, 1080, 1935, 255);
    lblProp.border = true;
    lbltype.move(1320, 1440, 1935, 255);
    lbltype.border = true;

    const auto vectorBlock = [](ui::Label& heading, const char* title, std::array<ui::Label*, 3> axes,
                                std::array<const char*, 3> letters, std::array<ui::Label*, 3> values, double left,
                                double axisLeft, double valueLeft, double top) {
        place(heading, title, left, top, 2535);
        for (std::size_t i = 0; i < 3; ++i) {
            const double row = top + 360.0 * static_cast<double>(i + 1);
            place(*axes[i], letters[i], axisLeft, row, 255);
            placeValue(*values[i], valueLeft, row);
        }
    };
    const std::array<const char*, 3> wide{"Ｘ", "Ｙ", "Ｚ"};
    const std::array<const char*, 3> narrow{"X", "Y", "Z"};
    place(lblPermeability1, "透磁率  (Tm/A)", 120, 2040, 2535);
    placeValue(lblPermeability, 1320, 2400);
    vectorBlock(lblMoment, "磁気モーメント  (A/m)", {&lblMom1, &lblMom2, &lblMom3}, wide, {&lblMomx, &lblMomy, &lblMomz},
                120, 360, 1320, 2880);
    vectorBlock(lblFluxdensity, "磁束密度  (Tesla)", {&lblFlux1, &lblFlux2, &lblFlux3}, wide,
                {&lblFlux, &lblFluy, &lblFluz}, 120, 360, 1320, 4440);
    vectorBlock(lblEMForce, "電磁力 (N)", {&lblEMForce1, &lblEMForce2, &lblEMForce3}, narrow,
                {&lblEMForcex, &lblEMForcey, &lblEMForcez}, 3360, 3600, 3960, 1320);
    vectorBlock(lblMMForce, "磁気力 (N)", {&lblMMForce1, &lblMMForce2, &lblMMForce3}, narrow,
                {&lblMMForcex, &lblMMForcey, &lblMMForcez}, 3360, 3600, 3960, 2880);
    vectorBlock(lblForce, "トータルの力  （Ｎ）", {&lblForce1, &lblForce2, &lblForce3}, wide,
                {&lblForcex, &lblForcey, &lblForcez}, 3360, 3600, 3960, 4440);
    placeOk(*this, Command1, 2040, 6120);
    onLoad = [this] { fill(); };
}

std::array<ResultBlock, 6> FrmEleinf::blocks()
{
    return {{
        {&lblMoment, {&lblMom1, &lblMom2, &lblMom3}, {&lblMomx, &lblMomy, &lblMomz}},
        {&lblPermeability1, {nullptr, nullptr, nullptr}, {&lblPermeability, nullptr, nullptr}},
        {&lblFluxdensity, {&lblFlux1, &lblFlux2, &lblFlux3}, {&lblFlux, &lblFluy, &lblFluz}},
        {&lblEMForce, {&lblEMForce1, &lblEMForce2, &lblEMForce3}, {&lblEMForcex, &lblEMForcey, &lblEMForcez}},
        {&lblMMForce, {&lblMMForce1, &lblMMForce2, &lblMMForce3}, {&lblMMForcex, &lblMMForcey, &lblMMForcez}},
        {&lblForce, {&lblForce1, &lblForce2, &lblForce3}, {&lblForcex, &lblForcey, &lblForcez}},
    }};
}

void FrmEleinf::fill()
{
    const auto& sel = store_.selection;
    const std::int32_t e = sel.pickedElements.size() > 1 ? sel.pickedElements[1] : 0;
    const auto& el = store_.elements;
    lblElemnum.caption = std::to_string(e);
    // A pick of an element that is no longer in the table shows its number only.
    const bool known = e >= 1 && e <= el.count && ix(e) < el.group.size() && ix(e) < el.material.size() &&
                       ix(e) < el.type.size();
    lblGroup.caption = known ? std::to_string(el.group[ix(e)]) : std::string();
    lblProp.caption.clear();
    lbltype.caption.clear();
    if (known) {
        const std::int32_t m = el.material[ix(e)];
        const auto& names = store_.materials.name;
        if (m >= 1 && m <= store_.materials.count && ix(m) < names.size()) {
            // The name as the material file stores it: a 20-character field, blank-padded.
            std::string name = names[ix(m)];
            lblProp.caption = name;
            std::size_t chars = 0;
            for (char c : name)
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                    ++chars;
            if (chars < 20)
                lblProp.caption.append(20 - chars, ' ');
        }
        lbltype.caption = elementTypeName(el.type[ix(e)]);
    }

    // Results of another mesh (the model was edited after its solve, or read so) are shown as
    // none: the element's number may have named another element when they were computed.
    std::array<std::optional<std::array<double, 3>>, 6> values{};
    if (prepost::resultsBelongToModel(store_)) {
        const auto& r = store_.results;
        values = {vectorOf(r.moment, e),  scalarOf(r.permeability, e), vectorOf(r.flux, e),
                  vectorOf(r.emForce, e), vectorOf(r.mmForce, e),      vectorOf(r.totalForce, e)};
    }
    const auto b = blocks();
    for (std::size_t i = 0; i < b.size(); ++i)
        showBlock(b[i], values[i]);
    lblFlux.enabled = values[2].has_value();
}

FrmNodeinf::FrmNodeinf(const prepost::ModelStore& store) : Form("frmNodeinf"), store_(store)
{
    dialogFrame(*this, "節点位置", 2850, 2625);
    place(Label1, "節点番号", 240, 240, 855);
    place(Label2, "Ｘ座標", 240, 840, 855);
    place(Label3, "Ｙ座標", 240, 1200, 855);
    place(Label4, "Ｚ座標", 240, 1560, 855);
    placeValue(lblNodenum, 1200, 240);
    placeValue(lblNodex, 1200, 840);
    placeValue(lblNodey, 1200, 1200);
    placeValue(lblNodez, 1200, 1560);
    placeOk(*this, Command1, 720, 2160);
    onLoad = [this] { fill(); };
}

void FrmNodeinf::fill()
{
    const auto& sel = store_.selection;
    const std::int32_t n = sel.pickedNodes.size() > 1 ? sel.pickedNodes[1] : 0;
    const auto& nodes = store_.nodes;
    lblNodenum.caption = std::to_string(n);
    const bool known = n >= 1 && n <= nodes.count && ix(n) < nodes.x.size() && ix(n) < nodes.y.size() &&
                       ix(n) < nodes.z.size();
    lblNodex.caption = known ? text::generalSingle(nodes.x[ix(n)]) : std::string();
    lblNodey.caption = known ? text::generalSingle(nodes.y[ix(n)]) : std::string();
    lblNodez.caption = known ? text::generalSingle(nodes.z[ix(n)]) : std::string();
}

void showElementInfo(prepost::ModelStore& store, prepost::MessageSink& messages,
                     const std::function<void()>& cancelSelection)
{
    const std::int32_t count = store.selection.pickedElementCount;
    if (count == 1) {
        FrmEleinf dialog(store);
        dialog.showModal();
        if (cancelSelection)
            cancelSelection();
        return;
    }
    pickHint(store, messages,
             count <= 0 ? prepost::CodedMessage{"UK148", "要素が選択されていません", "要素の種類"}
                        : prepost::CodedMessage{"UK149", "複数の要素が選ばれました", "要素の種類"});
}

void showNodeInfo(prepost::ModelStore& store, prepost::MessageSink& messages,
                  const std::function<void()>& cancelSelection)
{
    const std::int32_t count = store.selection.pickedNodeCount;
    if (count == 1) {
        FrmNodeinf dialog(store);
        dialog.showModal();
        if (cancelSelection)
            cancelSelection();
        return;
    }
    pickHint(store, messages,
             count <= 0 ? prepost::CodedMessage{"UK151", "節点が選ばれていません", "節点の位置"}
                        : prepost::CodedMessage{"UK152", "節点が複数選ばれました", "節点の位置"});
}

} // namespace kv::mainwin
