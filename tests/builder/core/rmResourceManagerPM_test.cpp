#include "builder/core/rmResourceManagerPM.h"

#include <gtest/gtest.h>
