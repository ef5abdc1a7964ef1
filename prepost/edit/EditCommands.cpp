#include "prepost/edit/EditCommands.h"

#include "platform/ui/Host.h"
#include "prepost/edit/Deletion.h"
#include "prepost/edit/EditDialogs.h"
#include "prepost/edit/ElementShape.h"
#include "prepost/windowapi/CommandRegistry.h"
#include "prepost/windowapi/MainWindow.h"

namespace kv::prepost {

namespace {

/// The hint of a command that needs picked elements: the guide text while the status bar is
/// shown, the message box otherwise.
void nothingPicked(ModelStore& store, const EditEnv& env, const CodedMessage& m)
{
    if (store.app.statusBarShown == 1)
        store.window.lblGuide = editmsg::kNoElementPicked;
    else
        env.show(m);
}

} // namespace

EditEnv editEnvFor(MainWindow& w)
{
    EditEnv env;
    env.window = &w.surface();
    env.messages = &w.messages();
    env.markModified = [&w] { w.markModelModified(); };
    env.beep = [] { ui::host().beep(); };
    env.programFolder = w.environment().programFolder;
    // The filled view paints new elements through the main window's own painter, looked up
    // when an element is drawn.
    env.paintElementFaces = [&w](ModelStore& s, draw::Surface& window, std::int32_t e) {
        w.services().paintElementFaces(s, window, e);
    };
    return env;
}

void showNodeDialog(ModelStore& store, const EditEnv& env)
{
    FrmNodein dialog(store, env);
    dialog.showModal();
}

void showElementDialog(ModelStore& store, const EditEnv& env, bool changeMode)
{
    store.exchangeFlag = changeMode ? 1 : 0;
    FrmElemcon dialog(store, env);
    dialog.showModal();
}

void showCopyMoveDialog(ModelStore& store, const EditEnv& env, const std::string& caption, bool showKinds)
{
    FrmCopymove dialog(store, env);
    dialog.caption = caption;
    dialog.flmSymmetry.visible = showKinds;
    dialog.showModal();
}

void subdividePickedElements(ModelStore& store, const EditEnv& env)
{
    auto& sel = store.selection;
    dropNodePicks(store, env);
    if (sel.pickedElementCount < 1) {
        nothingPicked(store, env, editmsg::UK147);
        return;
    }
    // Every picked element is offered although the first division empties the count.
    const std::int32_t n = sel.pickedElementCount;
    for (std::int32_t p = 1; p <= n && static_cast<std::size_t>(p) < sel.pickedElements.size(); ++p) {
        const std::int32_t e = sel.pickedElements[static_cast<std::size_t>(p)];
        if (e >= 1 && e <= store.elements.count && store.elements.live[static_cast<std::size_t>(e)] == 1 &&
            typeFamily(store.elements.type[static_cast<std::size_t>(e)]) == 1) {
            store.exchangeValue = p;
            FrmEdiv dialog(store, env);
            dialog.showModal();
        } else {
            env.ring();
        }
    }
    clearResultsValid(store);
    disableFieldCommands(store);
}

void changeElementSettings(ModelStore& store, const EditEnv& env)
{
    if (store.selection.pickedElementCount >= 1)
        showElementDialog(store, env, true);
    else
        nothingPicked(store, env, editmsg::UK150);
}

void installEditCommands()
{
    installCommandHandler("mnuNodecri", [](MainWindow& w) {
        showNodeDialog(w.store(), editEnvFor(w));
        w.updateExtentAndScrollBars();
    });
    installCommandHandler("mnuElemtype", [](MainWindow& w) { changeElementSettings(w.store(), editEnvFor(w)); });
    installCommandHandler("mnuDelete", [](MainWindow& w) { deleteSelection(w.store(), editEnvFor(w)); });
    installCommandHandler("mnuElemdiv", [](MainWindow& w) { subdividePickedElements(w.store(), editEnvFor(w)); });
    installCommandHandler("mnuCgo", [](MainWindow& w) {
        showCopyMoveDialog(w.store(), editEnvFor(w), editmsg::kCopyMoveCaption, true);
        w.updateExtentAndScrollBars();
    });
}

} // namespace kv::prepost
