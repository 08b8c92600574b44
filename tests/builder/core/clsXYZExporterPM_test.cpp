#include "builder/core/clsXYZExporterPM.h"

#include <gtest/gtest.h>
