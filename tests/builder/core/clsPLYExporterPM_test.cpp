#include "builder/core/clsPLYExporterPM.h"

#include <gtest/gtest.h>
