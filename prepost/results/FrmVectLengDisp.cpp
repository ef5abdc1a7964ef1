#include "prepost/results/FrmVectLengDisp.h"

#include "platform/text/Numbers.h"
#include "prepost/results/ScaleLegend.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kv::prepost {

namespace {
// Columns of the rows: name, value, unit (twips).
constexpr double kNameWidth = 1335, kValueLeft = 2280, kValueWidth = 1035, kUnitLeft = 3360;
constexpr double kMomentBarTop = 2760, kPermeabilityBarTop = 3240;
// Under a bar there is room for one line of its small numbers before the next row.
constexpr double kBarUnderHeight = 225;
// What a label's frame and the gap to the next text take beside the text itself.
constexpr double kTextPaddingTwips = 90;
} // namespace

FrmVectLengDisp::FrmVectLengDisp(ModelStore& store) : Form("frmVectLengDisp"), store_(store)
{
    caption = "表示スケール";
    borderStyle = ui::BorderStyle::FixedSingle;
    minButton = maxButton = false;
    startUpPosition = ui::StartUpPosition::WindowsDefault;
    // The Close button ends at 4215: the size is the client area's.
    setClientSize(kLegendWindowWidth, kLegendWindowHeight);

    ui::Label* names[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7};
    const auto units = unitLabels();
    const auto values = valueLabels();
    for (std::size_t r = 0; r < kLegendRows.size(); ++r) {
        const LegendRowLayout& row = kLegendRows[r];
        names[r]->caption = row.name;
        names[r]->move(120, row.windowTop, kNameWidth, 255);
        // The value's place; a longer value pushes its unit to the right (fill()).
        values[r]->move(kValueLeft, row.windowTop, kValueWidth, 255);
        values[r]->alignment = ui::Alignment::Left;
        units[r]->caption = row.windowUnit;
        units[r]->move(kUnitLeft, row.windowTop, 615, 255);
    }
    // Labels leave the sample arrows and the colour cells, drawn on the client area, visible.
    for (ui::Control* c : controls())
        if (c->kind() == ui::ControlKind::Label)
            static_cast<ui::Label*>(c)->backStyle = ui::BackStyle::Transparent;

    // On two lines, each word whole: "磁気モーメント" above "絶対値", clear of the bar.
    Label15.caption = "磁気モーメント絶対値";
    Label15.wordWrap = true;
    Label15.move(120, 2640, 1290, 495);
    Label16.caption = "透磁率";
    Label16.move(120, 3240, 1215, 255);
    const struct {
        ui::Label& label;
        double left, top;
        bool isMinimum;
    } ends[] = {{lblMomAbsMin, kBarMinLeft, kMomentBarTop, true},
                {lblMomAbsMax, kBarMaxLeft, kMomentBarTop, false},
                {lblPermMin, kBarMinLeft, kPermeabilityBarTop, true},
                {lblPermMax, kBarMaxLeft, kPermeabilityBarTop, false}};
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

std::array<ui::Label*, 7> FrmVectLengDisp::unitLabels()
{
    return {&Label8, &Label9, &Label10, &Label13, &Label11, &Label12, &Label14};
}

double FrmVectLengDisp::textWidthOf(const ui::Label& l)
{
    draw::Surface& s = surface();
    const draw::Font before = s.font;
    s.font = l.font;
    const double w = std::ceil(s.textWidth(l.caption));
    s.font = before;
    return w;
}

void FrmVectLengDisp::placeValue(std::size_t row)
{
    ui::Label& value = *valueLabels()[row];
    ui::Label& unit = *unitLabels()[row];
    value.width = std::max(kValueWidth, textWidthOf(value) + kTextPaddingTwips);
    unit.left = std::max(kUnitLeft, value.left + value.width);
}

void FrmVectLengDisp::placeBarEnds(ui::Label& minimum, ui::Label& maximum, double barTop)
{
    // The ends are the bar's first and last cells, each with its number in it. A number too
    // wide for a cell goes under the bar instead, both ends alike, at full length: the first
    // from the bar's left end, the last ending at its right end.
    const double needMin = textWidthOf(minimum) + kTextPaddingTwips;
    const double needMax = textWidthOf(maximum) + kTextPaddingTwips;
    const bool under = needMin > kBarLabelWidth || needMax > kBarLabelWidth;
    for (ui::Label* l : {&minimum, &maximum}) {
        l->backStyle = under ? ui::BackStyle::Transparent : ui::BackStyle::Opaque;
        l->top = under ? barTop + kBarLabelHeight : barTop;
        l->height = under ? kBarUnderHeight : kBarLabelHeight;
    }
    if (!under) {
        minimum.move(kBarMinLeft, barTop, kBarLabelWidth);
        maximum.move(kBarMaxLeft, barTop, kBarLabelWidth);
        minimum.alignment = maximum.alignment = ui::Alignment::Center;
        minimum.foreColor = draw::white;
        maximum.foreColor = draw::black;
        return;
    }
    minimum.foreColor = maximum.foreColor = draw::black;
    minimum.alignment = ui::Alignment::Left;
    maximum.alignment = ui::Alignment::Right;
    minimum.move(kBarMinLeft, minimum.top, needMin);
    const double barEnd = kBarMaxLeft + kBarLabelWidth;
    const double maxRight = std::max(barEnd, kBarMinLeft + needMin + kTextPaddingTwips + needMax);
    maximum.move(maxRight - needMax, maximum.top, needMax);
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
        placeValue(r);
        DrawLegendArrow(s, store_.view.zoom, v->arrowLength, colourOf(store_.colours, row.quantity), kLegendArrowX,
                        row.arrowY);
    }

    const struct {
        LegendBar bar;
        ui::Label& minimum;
        ui::Label& maximum;
        double top;
    } bars[] = {{LegendBar::MomentMagnitude, lblMomAbsMin, lblMomAbsMax, kMomentBarTop},
                {LegendBar::Permeability, lblPermMin, lblPermMax, kPermeabilityBarTop}};
    const auto& scale = store_.colours.contour;
    for (const auto& b : bars) {
        const auto v = legendBarValue(store_, b.bar);
        if (!v)
            continue;
        b.minimum.caption = text::generalDouble(v->start);
        b.maximum.caption = text::generalDouble(v->end());
        b.minimum.backColor = static_cast<draw::Color>(scale[0]);
        b.maximum.backColor = static_cast<draw::Color>(scale[16]);
        const double top = b.top;
        placeBarEnds(b.minimum, b.maximum, top);
        const double bottom = top + kBarLabelHeight - s.drawWidth;
        if (b.minimum.backStyle == ui::BackStyle::Transparent) {
            // The numbers stand under the bar: its end cells are painted here.
            s.box(kBarMinLeft, top, kBarCellsLeft, bottom, static_cast<draw::Color>(scale[0]), true);
            s.box(kBarMaxLeft, top, kBarMaxLeft + kBarLabelWidth, bottom, static_cast<draw::Color>(scale[16]), true);
        }
        double x = kBarCellsLeft;
        for (std::size_t i = 1; i <= 16; ++i, x += kBarCellWidth)
            s.box(x, top, x + kBarCellWidth, bottom, static_cast<draw::Color>(scale[i]), true);
    }
    fitToControls();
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
