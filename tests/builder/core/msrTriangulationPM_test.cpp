#include "builder/core/msrTriangulationPM.h"

#include <gtest/gtest.h>
