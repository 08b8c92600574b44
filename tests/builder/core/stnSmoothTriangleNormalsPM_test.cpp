#include "builder/core/stnSmoothTriangleNormalsPM.h"

#include <gtest/gtest.h>
