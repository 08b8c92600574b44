#pragma once

#include "shared/gtWindowFlags.h"

namespace builder {

// The builder's small windows share the flags of the suite's other small windows.
using shared::kFixedToolWindowFlags;

} // namespace builder
