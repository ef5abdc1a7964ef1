#pragma once
// The preview of the page set-up dialog: the printable area of the printer as a white sheet,
// the rectangle the printed picture will take and the two insets, all in page twips from the
// printable area's top-left corner. Pure geometry: the scale of the preview box, the placing
// by print mode and by inset position code, the grip under the pointer and the drag outline.
#include "platform/ui/Control.h"
#include "platform/ui/Host.h"

namespace kv::prepost {

/// A rectangle in preview units (page twips).
struct PreviewRect {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};

/// Page margin of the printer pages on every side, twips (a quarter inch).
inline constexpr double kPageMarginTwips = 360.0;
/// The printable width and height of a print setup's paper, twips.
struct PrintableArea {
    double width = 0, height = 0;
};
PrintableArea printableArea(const ui::PrintSetup& setup);

/// The preview box's user scale: its inner area (innerW × innerH window twips) shows the
/// printable area's longer side at 95 % of the box, centred on the printable area.
PreviewRect previewScale(double printableW, double printableH, double innerW, double innerH);

/// The picture's rectangle for a print mode: 0 the drawing area at screen size centred, 1
/// filling the printable area, 2 the custom margins and size (millimetres).
PreviewRect placeByMode(int mode, double printableW, double printableH, double drawW, double drawH, double leftMm,
                        double topMm, double widthMm, double heightMm);

/// Top-left corner of an inset image w × h for a position code 1..5 (0 and others: (0, 0)).
PreviewRect placeInset(int code, double printableW, double printableH, double w, double h, double leftMm,
                       double topMm);

/// Grips of the picture's rectangle: 0 none, 1 move, 2 top-left, 3 left, 4 bottom-left,
/// 5 bottom, 6 bottom-right, 7 right, 8 top-right, 9 top.
int gripAt(const PreviewRect& r, double x, double y, double tx, double ty);
/// The pointer shape that a grip shows.
ui::MousePointer gripPointer(int grip);

/// The drag outline while grip `grip` is dragged from (x0, y0) to (x, y): the rectangle `r`
/// at the press and the outline `last` so far; A the aspect ratio (width / height) kept by
/// the resizing grips. A width or height that would not be positive leaves the outline as
/// it was.
PreviewRect dragOutline(int grip, const PreviewRect& r, const PreviewRect& last, double x, double y, double x0,
                        double y0, double A);

} // namespace kv::prepost

namespace kv::prepost {

/// Outer sizes of the view-angle window and the legend window, twips: the printed insets'
/// sizes on paper and the sizes of their images in the preview.
struct PrintInsetSizes {
    double viewAngleW = 3810, viewAngleH = 3000;
    double legendW = 4290, legendH = 4290;
};

} // namespace kv::prepost
