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

double& lengthFactorOf(DisplayScales& s, ArrowQuantity q)
{
    switch (q) {
    case ArrowQuantity::Moment: return s.momentArrow;
    case ArrowQuantity::Flux: return s.fluxArrow;
    case ArrowQuantity::Current: return s.currentArrow;
    case ArrowQuantity::Magnet: return s.magnetArrow;
    case ArrowQuantity::Force: return s.forceArrow;
    case ArrowQuantity::EMForce: return s.emForceArrow;
    case ArrowQuantity::MMForce: break;
    }
    return s.mmForceArrow;
}

double lengthFactorOf(const DisplayScales& s, ArrowQuantity q)
{
    return lengthFactorOf(const_cast<DisplayScales&>(s), q);
}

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
