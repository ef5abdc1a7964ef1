#include "prepost/hiddenline/ElementSets.h"

#include "prepost/model/Defaults.h"

namespace kv::prepost {

void reportProgress(ModelStore& store, double fraction) { showProgress(store, fraction); }

} // namespace kv::prepost
