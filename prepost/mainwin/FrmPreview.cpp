/*
 * Computes the page set-up preview's geometry in page twips, with no state of its own.
 * printableArea takes the paper less a margin on each side. previewScale maps the preview box onto
 * that area. placeByMode and placeInset put the picture and the insets inside it. gripAt finds the
 * grip under the pointer at a press, and the caller then passes that grip to dragOutline on each
 * move, with gripPointer giving the pointer shape.
 */
#include "prepost/mainwin/FrmPreview.h"

#include "prepost/mainwin/Printing.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv::prepost {

PrintableArea printableArea(const ui::PrintSetup& setup)
{
    double w = setup.paperWidthMm * kPrintTwipsPerMm, h = setup.paperHeightMm * kPrintTwipsPerMm;
    // In landscape the paper's sides swap before the margins are taken off. A side shorter than
    // two margins (720 twips) gives 0, not a negative size.
    if (setup.orientation == ui::Orientation::Landscape)
        std::swap(w, h);
    return {std::max(0.0, w - 2 * kPageMarginTwips), std::max(0.0, h - 2 * kPageMarginTwips)};
}

PreviewRect previewScale(double pw, double ph, double innerW, double innerH)
{
    // Units per window twip: the longer printable side spans 95 % of the box along it.
    double u = ph < pw ? (pw / 0.95) / innerW : (ph / 0.95) / innerH;
    // A zero inner box size makes u infinite or NaN, so the scale falls back to 1.
    if (!(u > 0) || !std::isfinite(u))
        u = 1.0;
    const double sw = innerW * u, sh = innerH * u;
    // For example, pw 10000, ph 8000, innerW 5000 and innerH 4000: ph < pw, so u = 10000/0.95/5000
    // ≈ 2.105, sw ≈ 10526 and sh ≈ 8421, giving left ≈ −263 and top ≈ −211, so the box overhangs
    // the area equally.
    return {pw / 2 - sw / 2, ph / 2 - sh / 2, sw, sh};
}

PreviewRect placeByMode(int mode, double pw, double ph, double dw, double dh, double leftMm, double topMm,
                        double widthMm, double heightMm)
{
    switch (mode) {
    case 1: {
        // A drawing size that is not positive falls through to the centred placement at the
        // drawing's own size.
        if (dw <= 0 || dh <= 0)
            break;
        // The smaller of the two scale factors wins so the whole drawing fits. With pw 10000, ph
        // 8000 and a 500 × 500 drawing: a = 20 and b = 16, so W = 8000, the left is 1000 and the
        // picture takes the full height.
        const double a = pw / dw, b = ph / dh;
        if (a > b) {
            const double W = b * dw;
            return {(pw - W) / 2, 0, W, ph};
        }
        const double H = a * dh;
        return {0, (ph - H) / 2, pw, H};
    }
    case 2:
        return {kPrintTwipsPerMm * leftMm, kPrintTwipsPerMm * topMm, kPrintTwipsPerMm * widthMm,
                kPrintTwipsPerMm * heightMm};
    default: break;
    }
    return {(pw - dw) / 2, (ph - dh) / 2, dw, dh};
}

PreviewRect placeInset(int code, double pw, double ph, double w, double h, double leftMm, double topMm)
{
    switch (code) {
    // Codes 1 to 4 are the corners top-left, bottom-left, bottom-right and top-right. Code 5 is
    // placed from millimetres.
    case 1: return {0, 0, w, h};
    case 2: return {0, ph - h, w, h};
    case 3: return {pw - w, ph - h, w, h};
    case 4: return {pw - w, 0, w, h};
    case 5: return {kPrintTwipsPerMm * leftMm, kPrintTwipsPerMm * topMm, w, h};
    default: return {0, 0, w, h};
    }
}

int gripAt(const PreviewRect& r, double x, double y, double tx, double ty)
{
    const double L = r.left, T = r.top, R = r.right(), B = r.bottom();
    // A value counts as on an edge in the band (e − t, e + t], so points just outside the
    // rectangle still grab it.
    const auto at = [](double v, double e, double t) { return e - t < v && v <= e + t; };
    const bool xL = at(x, L, tx), xR = at(x, R, tx), yT = at(y, T, ty), yB = at(y, B, ty);
    const bool xIn = L + tx < x && x <= R - tx, yIn = T + ty < y && y <= B - ty;
    // Corners are tested before edges, so where two bands meet the corner grip wins. Move (1)
    // needs the point strictly inside all bands.
    if (xL && yT) return 2;
    if (xR && yB) return 6;
    if (xL && yB) return 4;
    if (xR && yT) return 8;
    if (xL && yIn) return 3;
    if (xR && yIn) return 7;
    if (xIn && yT) return 9;
    if (xIn && yB) return 5;
    if (xIn && yIn) return 1;
    return 0;
}

ui::MousePointer gripPointer(int grip)
{
    switch (grip) {
    case 2:
    case 6: return ui::MousePointer::SizeNWSE;
    case 4:
    case 8: return ui::MousePointer::SizeNESW;
    case 3:
    case 7: return ui::MousePointer::SizeWE;
    case 5:
    case 9: return ui::MousePointer::SizeNS;
    case 1: return ui::MousePointer::SizeAll;
    default: return ui::MousePointer::Default;
    }
}

PreviewRect dragOutline(int grip, const PreviewRect& r, const PreviewRect& last, double x, double y, double x0,
                        double y0, double A)
{
    const double L = r.left, T = r.top, R = r.right(), B = r.bottom();
    PreviewRect o = last;
    const auto sized = [&o](double w, double h) {
        o.width = w;
        o.height = h;
    };
    // A zero or negative size cannot be shown (nor printed): the outline stays as it was.
    const auto ok = [](double w, double h) { return w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h); };
    // A ratio that is not positive, or is NaN, is taken as 1.
    if (!(A > 0))
        A = 1.0;
    switch (grip) {
    // A move shifts the press rectangle by the pointer's travel and keeps the outline's last size.
    case 1: return {L + x - x0, T + y - y0, last.width, last.height};
    case 2:
    case 3:
    case 4: {
        // The left grips keep the right edge R fixed and take the height from the aspect ratio.
        // For example, R 5000, x 1000 and A 2 give w 4000 and h 2000. Grip 3 keeps the last top,
        // grip 2 puts the top at the pointer, and grip 4 puts the bottom there.
        const double w = R - x, h = w / A;
        if (!ok(w, h))
            return last;
        o.left = x;
        sized(w, h);
        if (grip == 2)
            o.top = y;
        if (grip == 4)
            o.top = y - h;
        return o;
    }
    case 5: {
        // The bottom grip keeps the top fixed; the left stays where the outline last was.
        const double h = y - T, w = A * h;
        if (!ok(w, h))
            return last;
        sized(w, h);
        return o;
    }
    case 6:
    case 7:
    case 8: {
        // The right grips keep L fixed. Only grip 8 moves the top to the pointer.
        const double w = x - L, h = w / A;
        if (!ok(w, h))
            return last;
        sized(w, h);
        if (grip == 8)
            o.top = y;
        return o;
    }
    case 9: {
        // The top grip keeps the bottom edge B fixed and moves the top to the pointer.
        const double h = B - y, w = A * h;
        if (!ok(w, h))
            return last;
        o.top = y;
        sized(w, h);
        return o;
    }
    default: return last;
    }
}

} // namespace kv::prepost
