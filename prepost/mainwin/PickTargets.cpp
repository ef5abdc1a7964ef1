#include "prepost/mainwin/PickTargets.h"

namespace kv::mainwin {

PickTargets& pickTargets()
{
    static PickTargets targets;
    return targets;
}

} // namespace kv::mainwin
