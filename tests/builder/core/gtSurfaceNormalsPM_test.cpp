#include "builder/core/gtSurfaceNormalsPM.h"

#include <gtest/gtest.h>
