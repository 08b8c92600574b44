#include "builder/core/gtSurfaceNormalsPM.h"
