#pragma once
// Start-up installation of the field graph: the graph window behind showGraph, and the
// main window's graph command when no other part has installed it yet.
namespace kv::prepost {

/// Installs the graph window (frmGraph) as what showGraph shows, and a handler for mnuGraph
/// ("グラフ(&G)", the condition dialog with empty boxes) when it has none. Call once at
/// start-up, before the main window loads.
void installGraphCommands();

} // namespace kv::prepost
