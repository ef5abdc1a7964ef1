#include "prepost/mainwin/PickCommands.h"

#include "prepost/mainwin/LaterCommands.h"
#include "prepost/mainwin/PickSequences.h"
#include "prepost/mainwin/PickTargets.h"

namespace kv::mainwin {

void installPickCommands()
{
    const PickTargets& t = pickTargets();
    installCommandHandler("mnuWindow", startZoomWindow);
    installCommandHandler("mnuScale", startZoomCentre);
    // A sequence whose end is not there yet would pick for nothing: its command stays off.
    if (t.showElementDialog && t.createElement)
        installCommandHandler("mnuElemcri", startElementCreation);
    if (t.showCopyMove) {
        installCommandHandler("mnuTrans", startTranslationPick);
        installCommandHandler("mnuMirror", startMirrorPick);
        if (t.computeRotationAngle)
            installCommandHandler("mnuRotate", startRotationPick);
    }
    if (t.showCurrentInput) {
        installCommandHandler("mnuCurrentin", startCurrentInput);
        installCommandHandler("mnuMagin", startMagnetisationInput);
    }
    if (t.setSymmetryPlaneFromNodes && t.showMirror)
        installCommandHandler("mnuBound", startSymmetryPlanePick);
    if (t.showGraphConditions)
        installCommandHandler("mnuGraphCond", startGraphLine);
}

} // namespace kv::mainwin
