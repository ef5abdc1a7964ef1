#pragma once
// DrawTarget is shared by every drawing layer now; this header stays for code that still
// includes it from here.
#include "prepost/model/WindowTypes.h"
