#pragma once
// Two small types that every drawing layer of the pre/post-processor shares: which surface
// a picture goes to, and a position on the drawing area.
namespace kv::prepost {

/// Which form of a drawing routine runs: on the main window's drawing area, or on a printer
/// page that the print command has mapped so that window twips land on the paper.
enum class DrawTarget { Window, Page };

/// A position on the drawing area, twips, Y downwards.
struct WindowPoint {
    double x = 0.0, y = 0.0;
    friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

/// Radii of the selection marks, twips: a circle about a picked node and about the centre
/// of a picked element.
inline constexpr double kNodeMarkRadius = 50.0, kElementMarkRadius = 70.0;

} // namespace kv::prepost
