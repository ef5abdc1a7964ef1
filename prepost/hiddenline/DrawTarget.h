#pragma once
// Which surface a picture routine draws on: the main window's drawing area or the printer
// page (which the print command has mapped so that window twips land on the paper). The two
// forms differ in their failure messages and in a few drawing details.
namespace kv::prepost {

enum class DrawTarget { Window, Page };

} // namespace kv::prepost
