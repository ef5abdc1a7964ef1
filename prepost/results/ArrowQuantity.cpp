#include "prepost/results/ArrowQuantity.h"

namespace kv::prepost {

const VectorSet& vectorsOf(const ResultSets& r, ArrowQuantity q)
{
    switch (q) {
    case ArrowQuantity::Moment: return r.moment;
    case ArrowQuantity::Flux: return r.flux;
    case ArrowQuantity::Current: return r.current;
    case ArrowQuantity::Magnet: return r.magnet;
    case ArrowQuantity::Force: return r.totalForce;
    case ArrowQuantity::EMForce: return r.emForce;
    case ArrowQuantity::MMForce: break;
    }
    return r.mmForce;
}

namespace {

/// The member of DisplayScales that holds the factor of `q`.
double DisplayScales::*factorMember(ArrowQuantity q)
{
    switch (q) {
    case ArrowQuantity::Moment: return &DisplayScales::momentArrow;
    case ArrowQuantity::Flux: return &DisplayScales::fluxArrow;
    case ArrowQuantity::Current: return &DisplayScales::currentArrow;
    case ArrowQuantity::Magnet: return &DisplayScales::magnetArrow;
    case ArrowQuantity::Force: return &DisplayScales::forceArrow;
    case ArrowQuantity::EMForce: return &DisplayScales::emForceArrow;
    case ArrowQuantity::MMForce: break;
    }
    return &DisplayScales::mmForceArrow;
}

} // namespace

double& lengthFactorOf(DisplayScales& s, ArrowQuantity q) { return s.*factorMember(q); }

double lengthFactorOf(const DisplayScales& s, ArrowQuantity q) { return s.*factorMember(q); }

Colour colourOf(const ColourSettings& c, ArrowQuantity q)
{
    switch (q) {
    case ArrowQuantity::Moment: return c.moment;
    case ArrowQuantity::Flux: return c.flux;
    case ArrowQuantity::Current: return c.current;
    case ArrowQuantity::Magnet: return c.magnet;
    case ArrowQuantity::Force: return c.force;
    case ArrowQuantity::EMForce: return c.emForce;
    case ArrowQuantity::MMForce: break;
    }
    return c.mmForce;
}

} // namespace kv::prepost
