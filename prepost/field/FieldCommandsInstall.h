#pragma once
// The field commands of the main window's analysis menu: the field at a point (mnuBCal), the
// field along a line (mnuGraph) and the flux through a cross-section (mnuCrossFlux). The
// graph-line pick (mnuGraphCond) comes with the main window's pick machine.
namespace kv::prepost {

/// Installs the handlers of mnuBCal, mnuGraph and mnuCrossFlux; the program calls it once at
/// start-up, before the main window loads.
void installFieldCommands();

} // namespace kv::prepost
