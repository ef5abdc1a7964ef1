#include "prepost/results/FaceChargeArrows.h"

#include "prepost/results/TableAccess.h"
#include "prepost/view/ArrowAndAxes.h"

namespace kv::prepost {

using results_detail::entryOr;
using results_detail::flagSet;

namespace {

void drawCharges(const ModelStore& store, const Canvas& canvas, const FaceChargeSet& charges,
                 const ElementTable& elements, std::int32_t e)
{
    if (e < 1 || e > charges.count || !flagSet(charges.present, e))
        return;
    if (static_cast<std::size_t>(e) >= charges.value.size())
        return;
    const auto& c = charges.value[static_cast<std::size_t>(e)];
    const double f = store.scales.momentArrow;
    const std::int16_t type = entryOr<std::int16_t>(elements.type, e);
    if (type >= 1 && type <= 4) {
        // A constant element's three values are its moment components, not face values.
        drawArrow(store, canvas, {f * c[1], f * c[2], f * c[3]}, entryOr(elements.centre, e));
        return;
    }
    const int faces = chargedFaceCount(type);
    if (faces == 0)
        return;
    const FaceData centres = entryOr(elements.faceCentre, e);
    const FaceData normals = entryOr(elements.faceNormal, e);
    for (int k = 1; k <= faces; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        const double q = f * c[kk];
        drawArrow(store, canvas, {normals[kk].x * q, normals[kk].y * q, normals[kk].z * q}, centres[kk]);
    }
}

} // namespace

int chargedFaceCount(std::int16_t t)
{
    switch (t) {
    case 5:
    case 8: return 6;
    case 6: return 5;
    case 7: return 4;
    default: return 0;
    }
}

void drawFaceChargeArrows(const ModelStore& store, const Canvas& canvas, std::int32_t element)
{
    drawCharges(store, canvas, store.results.faceCharge, store.elements, element);
}

void drawImageFaceChargeArrows(const ModelStore& store, const Canvas& canvas, std::int32_t imageElement)
{
    drawCharges(store, canvas, store.image.results.faceCharge, store.image.elements, imageElement);
}

} // namespace kv::prepost
