#pragma once
// A brute-force reference for the hidden-line and filled pictures, built from the model alone:
// its own face and edge tables by element shape, its own rotation from the view angles, its own
// outer faces (faces no other element of the set shares) and its own list of the edges a
// picture must show. Points are sampled along every such edge, own and mirrored, and each is
// tested against every outer face to decide whether some face lies in front of it. The
// picture's visible pieces must then draw every point that is clearly visible and none that is
// clearly hidden, its hidden pieces (the dotted lines of methods 3 and 6) must hold every
// clearly hidden point and no clearly visible one, and neither may draw along a line that is
// no edge of the picture.
//
// A warped quadrilateral hides a point only where both of its triangulations do, and is clear
// of it only where neither does; in between the point is not judged.
//
// "Clearly" leaves out what a drawing cannot settle: points within `margin` (window twips) of
// the projected outline of a face that lies in front of them, or whose depth lies within
// `margin` of the face in front; and points near a face seen edge-on or folded in the view
// (not convex by the margin) only where some part of it whose plane does not pass through the
// point projects within the margin of it and lies in front: the edges on a face seen edge-on
// are judged. Edges behind one another along one line of the view make one line of the
// picture: it must be drawn where one of them is clearly visible, and may be dotted only
// where all are clearly hidden.
#include "platform/draw/RecordingSurface.h"
#include "prepost/model/ModelStore.h"

#include <cstdint>
#include <functional>

#include <string>
#include <vector>

namespace kv::prepost::test {

/// The edges a picture shows.
enum class PictureEdges {
    /// Every edge of the displayed elements (methods 2 and 3).
    Mesh,
    /// The outline of the outer surface (methods 4 to 6): edges one element alone holds (per
    /// material), edges where outer faces turn by more than 30 degrees, and edges where an
    /// outer face turned towards the viewer meets one turned away (the silhouette). An angle
    /// within a millionth of a radian of 30 degrees, or a face seen edge-on at the edge,
    /// leaves the edge to the program: it may be drawn or not.
    Boundary,
};

struct VisibilityCheck {
    int visibleSamples = 0;  ///< clearly visible points
    int hiddenSamples = 0;   ///< clearly hidden points
    int unsettled = 0;       ///< points too near an outline or a depth to judge
    int hiddenDrawn = 0;     ///< clearly hidden, yet on a visible piece (drawn solid)
    int visibleMissed = 0;   ///< clearly visible, yet on no visible piece
    int visibleDotted = 0;   ///< clearly visible, yet on a hidden piece (dotted in 3 and 6)
    int hiddenUndotted = 0;  ///< clearly hidden, yet on no hidden piece
    int strayDrawn = 0;      ///< points of drawn or dotted pieces along no edge of the picture
    std::vector<std::string> examples; ///< the first few faults, for the failure message

    int faults() const { return hiddenDrawn + visibleMissed + visibleDotted + hiddenUndotted + strayDrawn; }
    std::string summary() const;
};

/// Checks store.drawing.pieces, built for the store's view, against the reference's own list
/// of the picture's edges. `samplesPerEdge` points at the middles of equal parts of each edge;
/// `margin` in window twips (the store's zoom converts it to metres).
VisibilityCheck checkVisibility(const ModelStore& store, PictureEdges edges, int samplesPerEdge = 12,
                                double marginTwips = 1.0);

struct PaintCheck {
    int points = 0;     ///< window points where one face is clearly the nearest
    int unsettled = 0;  ///< covered points too near an outline or a depth to judge
    int wrongFace = 0;  ///< points where the face painted last is not the nearest
    std::vector<std::string> examples;
    std::string summary() const;
};

/// Checks the paint order of store.drawing.paint (entries and order, built for the store's
/// view) at a grid of `pointsAcross` × `pointsAcross` window points over the projected model:
/// at each point the face painted last, the front-most entry whose projection holds it, must
/// be the outer face nearest to the viewer there.
PaintCheck checkPaintOrder(const ModelStore& store, int pointsAcross = 40, double marginTwips = 1.0);

/// The colour a test gave an element (`image`: an element of the symmetry image): the colour
/// of its edges in the hidden-line pictures and of its faces in the filled one, whose
/// outlines are white minus it.
using ElementColours = std::function<std::uint32_t(bool image, std::int32_t element)>;

struct ColourCheck {
    int points = 0;      ///< points where the colour on top was judged
    int unsettled = 0;   ///< points where faces of two elements may lie as near
    int wrongColour = 0; ///< points whose colour on top nothing there may show
    std::vector<std::string> examples;
    std::string summary() const;
};

/// The colours of a hidden-line picture (methods 2 to 6) as drawn: `drawn` holds its lines in
/// window twips, in the order drawn, each covering the pixels within half a pixel. At points
/// along the picture's edges and at the middle of every line drawn, the line drawn last
/// over the point must be in the colour of an element holding an edge along it (through it,
/// for a dot) that may show there: one not clearly hidden (for a dotted line, any), and not
/// exactly behind a clearly visible edge nearer the viewer. A point is clearly hidden also
/// where it lies behind the seam of faces in front, when the points all round it are. So
/// where edges coincide in the view the nearer one's colour shows, and an edge seen end-on
/// behind a face leaves no dot.
ColourCheck checkLineColours(const ModelStore& store, PictureEdges edges, const std::vector<draw::Primitive>& drawn,
                             const ElementColours& colours, double twipsPerPixel = 15.0, int samplesPerEdge = 6,
                             double marginTwips = 1.0);

/// The colours of the filled picture (method 7) as painted: `painted` holds its polygons in
/// device pixels, in the order painted. At points along and beside every projected side of
/// every outer face (faces seen edge-on and turned away included) and over a grid, the colour
/// on top (the last polygon whose outline passes within 0.75 pixel, or that holds the point)
/// must be the fill of the face in front there, or the outline colour of its element on its
/// outline: the face in front holds the two pixels about the point or has its outline
/// through it, and every face of another element within the two pixels lies clearly behind
/// it. So nothing behind a face shows on it, and where the sides of a nearer and a farther
/// face meet, the nearer outline shows.
ColourCheck checkPaintedColours(const ModelStore& store, const std::vector<draw::Primitive>& painted,
                                const ElementColours& colours, double twipsPerPixel = 15.0, int samplesPerSide = 6,
                                double marginTwips = 1.0);

} // namespace kv::prepost::test
