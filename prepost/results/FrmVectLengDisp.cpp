#include "prepost/results/FrmVectLengDisp.h"

#include "platform/text/Numbers.h"
#include "prepost/results/ScaleLegend.h"

#include <memory>

namespace kv::prepost {

FrmVectLengDisp::FrmVectLengDisp(ModelStore& store) : Form("frmVectLengDisp"), store_(store)
{
    caption = "表示スケール";
    borderStyle = ui::BorderStyle::FixedSingle;
    minButton = maxButton = false;
    startUpPosition = ui::StartUpPosition::WindowsDefault;
    // The Close button ends at 4215: the size is the client area's.
    setClientSize(kLegendWindowWidth, kLegendWindowHeight);

    ui::Label* names[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7};
    ui::Label* units[] = {&Label8, &Label9, &Label10, &Label13, &Label11, &Label12, &Label14};
    const auto values = valueLabels();
    for (std::size_t r = 0; r < kLegendRows.size(); ++r) {
        const LegendRowLayout& row = kLegendRows[r];
        names[r]->caption = row.name;
        names[r]->move(120, row.windowTop, 1215, 255);
        // Wider than the value needs at most zooms, so that a long value (200000000) is
        // read whole: it reaches to the unit label.
        values[r]->move(2280, row.windowTop, 1035, 255);
        values[r]->alignment = ui::Alignment::Left;
        units[r]->caption = row.windowUnit;
        units[r]->move(3360, row.windowTop, 615, 255);
    }
    // Labels leave the sample arrows and the colour cells, drawn on the client area, visible.
    for (ui::Control* c : controls())
        if (c->kind() == ui::ControlKind::Label)
            static_cast<ui::Label*>(c)->backStyle = ui::BackStyle::Transparent;

    Label15.caption = "磁気モーメント絶対値";
    Label15.wordWrap = true;
    Label15.move(120, 2640, 1215, 495);
    Label16.caption = "透磁率";
    Label16.move(120, 3240, 1215, 255);
    const struct {
        ui::Label& label;
        double left, top;
        bool isMinimum;
    } ends[] = {{lblMomAbsMin, kBarMinLeft, 2760, true},
                {lblMomAbsMax, kBarMaxLeft, 2760, false},
                {lblPermMin, kBarMinLeft, 3240, true},
                {lblPermMax, kBarMaxLeft, 3240, false}};
    for (const auto& e : ends) {
        e.label.move(e.left, e.top, kBarLabelWidth, kBarLabelHeight);
        e.label.alignment = ui::Alignment::Center;
        e.label.font.sizePt = 7.5;  // six digits fit the fixed width of the bar's ends
        e.label.backStyle = ui::BackStyle::Opaque;
        if (e.isMinimum)
            e.label.foreColor = draw::white;  // on the blue end of the scale
    }

    Command1.caption = "Close";
    Command1.move(1680, 3840, 975, 375);
    Command1.onClick = [this] { unload(); };
    Form::onUnload = [this](int&) {
        store_.window.setChecked("mnuVectLengDisp", false);
        if (onClosed)
            onClosed();
    };
}

std::array<ui::Label*, 7> FrmVectLengDisp::valueLabels()
{
    return {&lblMomCOE, &lblFluxCOE, &lblCurCOE, &lblMagCOE, &lblForceCOE, &lblEMFCOE, &lblMMFCOE};
}

void FrmVectLengDisp::fill()
{
    draw::Surface& s = surface();
    s.backColor = backColor();
    s.cls();
    for (ui::Label* l : {&lblMomAbsMin, &lblMomAbsMax, &lblPermMin, &lblPermMax})
        l->backColor = backColor();

    draw::SurfaceBatch batch(s);
    const auto values = valueLabels();
    for (std::size_t r = 0; r < kLegendRows.size(); ++r) {
        const LegendRowLayout& row = kLegendRows[r];
        const auto v = legendRowValue(store_, row.quantity);
        if (!v)
            continue;  // a hidden row keeps the text of an earlier fill
        values[r]->caption = text::generalDouble(v->value);
        DrawLegendArrow(s, store_.view.zoom, v->arrowLength, colourOf(store_.colours, row.quantity), kLegendArrowX,
                        row.arrowY);
    }

    const struct {
        LegendBar bar;
        ui::Label& minimum;
        ui::Label& maximum;
    } bars[] = {{LegendBar::MomentMagnitude, lblMomAbsMin, lblMomAbsMax},
                {LegendBar::Permeability, lblPermMin, lblPermMax}};
    const auto& scale = store_.colours.contour;
    for (const auto& b : bars) {
        const auto v = legendBarValue(store_, b.bar);
        if (!v)
            continue;
        b.minimum.caption = text::generalDouble(v->start);
        b.maximum.caption = text::generalDouble(v->end());
        b.minimum.backColor = static_cast<draw::Color>(scale[0]);
        b.maximum.backColor = static_cast<draw::Color>(scale[16]);
        const double top = b.minimum.top;
        const double bottom = top + b.minimum.height - s.drawWidth;
        double x = kBarCellsLeft;
        for (std::size_t i = 1; i <= 16; ++i, x += kBarCellWidth)
            s.box(x, top, x + kBarCellWidth, bottom, static_cast<draw::Color>(scale[i]), true);
    }
}

namespace {

std::unique_ptr<FrmVectLengDisp>& legendHolder()
{
    static std::unique_ptr<FrmVectLengDisp> window;
    return window;
}

FrmVectLengDisp& legendFor(ModelStore& store)
{
    auto& w = legendHolder();
    // A closed window, or one left from another store (tests use several), is made anew,
    // so a window opened again starts with empty texts.
    if (w && (!w->isLoaded() || &w->store() != &store)) {
        w->onClosed = nullptr;
        w->unload();
        w.reset();
    }
    if (!w)
        w = std::make_unique<FrmVectLengDisp>(store);
    return *w;
}

} // namespace

FrmVectLengDisp* scaleLegendWindow() { return legendHolder().get(); }

FrmVectLengDisp& openScaleLegendWindow(ModelStore& store)
{
    FrmVectLengDisp& w = legendFor(store);
    store.window.setChecked("mnuVectLengDisp", true);
    w.show();
    return w;
}

void closeScaleLegendWindow()
{
    auto& w = legendHolder();
    if (!w)
        return;
    w->unload();
    w.reset();
}

void ShowScaleLegend(ModelStore& store)
{
    FrmVectLengDisp& w = legendFor(store);
    if (!w.isLoaded())
        w.load();
    w.fill();
}

} // namespace kv::prepost
