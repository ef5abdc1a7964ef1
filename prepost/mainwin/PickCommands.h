#pragma once
// The menu commands that start the drawing area's pick sequences.
namespace kv::mainwin {

/// Installs mnuWindow and mnuScale, and each of mnuElemcri, mnuTrans, mnuMirror, mnuRotate,
/// mnuCurrentin, mnuMagin, mnuBound and mnuGraphCond whose pick targets (pickTargets()) are
/// set at the time of the call; the others stay disabled. Call it after the subsystems have
/// filled the targets (their own installs of these commands are replaced).
void installPickCommands();

} // namespace kv::mainwin
