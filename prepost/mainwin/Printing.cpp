#include "prepost/mainwin/Printing.h"

#include "prepost/mainwin/Redraw.h"

#include <cmath>
#include <filesystem>
#include <exception>

namespace kv::prepost {

std::optional<PageMapping> pageMapping(const PrintLayout& layout, const PrintFrame& f)
{
    PageMapping m;
    const auto windowScale = [&f] { return PageMapping{1.0, (f.paperW - f.winW) / 2, (f.paperH - f.winH) / 2}; };
    switch (layout.printMode) {
    case 1: {
        if (f.printableW == 0 || f.printableH == 0) {
            m = windowScale();
            break;
        }
        if (f.drawW == 0 || f.drawH == 0)
            return std::nullopt;  // the division the fill mode needs has no value
        const double rx = f.printableW / f.drawW, ry = f.printableH / f.drawH;
        if (rx > ry)
            m = {ry, (f.printableW - ry * f.drawW) / 2, 0.0};
        else
            m = {rx, 0.0, (f.printableH - rx * f.drawH) / 2};
        break;
    }
    case 2: m = {layout.printScale, kPrintTwipsPerMm * layout.leftMargin, kPrintTwipsPerMm * layout.topMargin}; break;
    default: m = windowScale(); break;
    }
    if (!(std::isfinite(m.k) && m.k > 0 && std::isfinite(1.0 / m.k) && std::isfinite(m.ox) && std::isfinite(m.oy)))
        return std::nullopt;
    return m;
}

PrintFrame printFrame(const ui::Page& page, double drawW, double drawH, double winW, double winH)
{
    return {drawW, drawH, winW, winH, page.paperWidthTwips(), page.paperHeightTwips(), page.printableWidthTwips(),
            page.printableHeightTwips()};
}

namespace {

/// Puts the page back to plain twips however the drawing ends.
struct PageScaleGuard {
    ui::Page& page;
    ~PageScaleGuard() { page.resetScale(); }
};

void drawLayers(ModelStore& store, const DrawServices& s, draw::Surface& page)
{
    const auto& on = store.displayLayers;
    const auto flag = [&on](int entry) { return on[static_cast<std::size_t>(entry)] != 0; };
    constexpr DrawTarget P = DrawTarget::Page;
    const bool babs = flag(layer::MomentMagnitude), perm = flag(layer::Permeability);

    if (store.draw.drawMethod >= 7) {
        if (!perm && !babs) {
            s.drawFilledModel(store, page, P);
        } else if (!perm) {
            store.window.busyPointer = true;
            s.paintMomentMagnitude(store, page, P);
        } else {
            store.window.busyPointer = true;
            s.paintPermeability(store, page, P);
        }
        store.window.busyPointer = false;
        if (flag(layer::Axes))
            s.drawAxes(store, page, P);
        return;
    }

    switch (store.draw.drawMethod) {
    case 2:
    case 3: s.drawMeshHiddenLines(store, page, P); break;
    case 4: s.drawBoundaryWireframe(store, page, P); break;
    case 5:
    case 6: s.drawBoundaryHiddenLines(store, page, P); break;
    default: s.drawMeshWireframe(store, page, P); break;
    }
    for (const auto& l : kArrowLayersBeforeAxes)
        if (flag(l.entry))
            (s.*l.service)(store, page, P);
    if (babs)
        s.drawMomentMagnitudeOutlines(store, page, P);
    if (perm) {
        store.window.busyPointer = true;
        s.drawPermeabilityOutlines(store, page, P);
        store.window.busyPointer = false;
    }
    if (flag(layer::Axes))
        s.drawAxes(store, page, P);
    for (const auto& l : kArrowLayersAfterAxes)
        if (flag(l.entry))
            (s.*l.service)(store, page, P);
}

} // namespace

bool drawPrintedPicture(ModelStore& store, const DrawServices& services, ui::Page& page, const PrintFrame& frame)
{
    const std::optional<PageMapping> m = pageMapping(store.print, frame);
    if (!m)
        return false;
    PageScaleGuard restore{page};
    page.drawWidth = kPrintPenWidthPx;
    page.drawMode = draw::DrawMode::CopyPen;
    page.setLinearMapping(m->k, m->ox, m->oy);
    const double factor = m->pageUnitFactor();
    store.print.dashLength = kPrintDashTwips * factor;
    store.print.gapLength = kPrintDashTwips * factor;

    if (store.draw.wholeSymmetricModel == 1 && store.image.valid == 0) {
        store.window.busyPointer = true;
        services.buildSymmetryImages(store);
        store.image.valid = 1;
        store.window.busyPointer = false;
    }
    {
        draw::SurfaceBatch batch(page);
        drawLayers(store, services, page);
        services.printViewAngleBox(store, page, factor);
        services.printScaleLegend(store, page, factor);
    }
    return true;
}

CodedMessage printFailureMessage() { return {"UK200", "印刷エラーが発生しました", "印刷"}; }

bool printMainPicture(ModelStore& store, const DrawServices& services, ui::PrintSetup& setup, double drawW,
                      double drawH, double winW, double winH, MessageSink& messages)
{
    std::optional<ui::PrintSetup> chosen;
    // The dialog proposes the last destination again (a printer, or the PDF file); what the
    // user chooses there is the destination of this job.
    ui::PrintSetup ask = setup;
    // A PDF file is proposed beside the model, named after it (the working folder while the
    // model has no file).
    const std::filesystem::path model(store.file.modelPath);
    ask.setDocument(model.stem().string(), model.parent_path().string());
    try {
        chosen = ui::host().printDialog(ask, false);
    } catch (const ui::UnexpectedInteraction&) {
        throw;
    } catch (const std::exception&) {
        return false;  // a failure while the dialog is open ends the command quietly
    }
    if (!chosen)
        return false;
    setup = *chosen;  // the printer chosen stays the program's printer
    bool sent = false;
    try {
        std::unique_ptr<ui::Page> page = ui::host().openPage(setup);
        if (page && drawPrintedPicture(store, services, *page, printFrame(*page, drawW, drawH, winW, winH)))
            sent = page->endDoc();
    } catch (const ui::UnexpectedInteraction&) {
        throw;
    } catch (const std::exception&) {
        sent = false;
    }
    store.window.busyPointer = false;
    if (!sent)
        messages.show(printFailureMessage());
    return sent;
}

} // namespace kv::prepost
