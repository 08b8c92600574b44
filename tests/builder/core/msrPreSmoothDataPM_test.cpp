#include "builder/core/msrPreSmoothDataPM.h"

#include <gtest/gtest.h>
