#include "builder/core/stnSmoothTriangleNormalsPM.h"
