// Keeps the field-core library non-empty while its units are being added.
#include "Solver/core/Vec3.h"
