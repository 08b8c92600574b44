#include "builder/core/gtModelMeasuresPM.h"

#include <gtest/gtest.h>
