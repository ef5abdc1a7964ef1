#include "prepost/results/ResultsCommands.h"

#include "prepost/model/ResultsOwnership.h"
#include "prepost/results/FrmArwlen.h"
#include "prepost/results/FrmForceInf.h"
#include "prepost/results/FrmVectLengDisp.h"
#include "prepost/results/PrintedInsets.h"
#include "prepost/results/ResultDrawing.h"
#include "prepost/windowapi/CommandRegistry.h"
#include "prepost/windowapi/FrmInf.h"
#include "prepost/windowapi/MainWindow.h"

namespace kv::prepost {

void installResultsCommands()
{
    installCommandHandler("mnuArwlen", [](MainWindow& w) {
        ModelStore& store = w.store();
        if (!showArrowScaleDialog(store))
            return;
        w.redraw();
        if (store.window.checked("mnuVectLengDisp"))
            ShowScaleLegend(store);
    });
    installCommandHandler("mnuVectLengDisp", [](MainWindow& w) {
        ModelStore& store = w.store();
        // An open window is brought back to the front, not closed (its Close button and
        // close box close it), and keeps what it shows.
        if (store.window.checked("mnuVectLengDisp") && scaleLegendWindow() && scaleLegendWindow()->isLoaded()) {
            scaleLegendWindow()->show();
            return;
        }
        FrmVectLengDisp& legend = openScaleLegendWindow(store);
        // Closing the window by its own button or close box clears the menu's check mark.
        legend.onClosed = [&w] {
            if (!w.exited())
                w.syncFromModel();
        };
        ShowScaleLegend(store);
    });
    installWindowCloser("mnuVectLengDisp", [](MainWindow& w) {
        w.store().window.setChecked("mnuVectLengDisp", false);
        closeScaleLegendWindow();
    });
    installCommandHandler("mnuForceInfo", [](MainWindow& w) {
        // The totals of another mesh's forces would be read as this model's: the table is
        // refused, as its item is not offered then.
        if (resultsBelongToModel(w.store()))
            showForceResults(w.store());
    });
}

void installResultsDrawServices(DrawServices& services, MessageSink* messages)
{
    static MessageBoxSink messageBox;
    MessageSink& sink = messages ? *messages : messageBox;
    const auto layer = [&sink](ArrowQuantity q) {
        return [q, &sink](ModelStore& store, draw::Surface& surface, DrawTarget target) {
            drawResultLayer(q, store, surface, target == DrawTarget::Page, sink);
        };
    };
    services.drawMomentArrows = layer(ArrowQuantity::Moment);
    services.drawCurrentArrows = layer(ArrowQuantity::Current);
    services.drawForceArrows = layer(ArrowQuantity::Force);
    services.drawFluxArrows = layer(ArrowQuantity::Flux);
    services.drawMagnetArrows = layer(ArrowQuantity::Magnet);
    services.drawEMForceArrows = layer(ArrowQuantity::EMForce);
    services.drawMMForceArrows = layer(ArrowQuantity::MMForce);
    services.showScaleLegend = [](ModelStore& store) { ShowScaleLegend(store); };
    services.printViewAngleBox = [](ModelStore& store, draw::Surface& page, double s) {
        PrintViewAngleBox(store, page, s);
    };
    services.printScaleLegend = [](ModelStore& store, draw::Surface& page, double s) {
        PrintScaleLegend(store, page, s);
    };
}

} // namespace kv::prepost
