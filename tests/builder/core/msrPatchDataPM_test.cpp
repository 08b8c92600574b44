#include "builder/core/msrPatchDataPM.h"

#include <gtest/gtest.h>
