#include "builder/core/msrBuild3DDataPM.h"

#include <gtest/gtest.h>
