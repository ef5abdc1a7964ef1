#pragma once
// A minimal view transform built from the store's ViewMatrix, Zoom and offsets, for the tests
// and the benchmark of this folder. It stands in for the view subsystem's transform, which
// the program installs in its place.
#include "prepost/hiddenline/ViewTransform.h"

namespace kv::prepost {

/// u, v, w = rows 1, 2, 3 of ViewMatrix applied to the point; X = zoom·u + offset X,
/// Y = −zoom·v + offset Y. Reads the store at every call; the store must outlive the result.
ViewTransform standInViewTransform(const ModelStore& store);

} // namespace kv::prepost
