#include "builder/core/clsDAEExporterPM.h"

#include <gtest/gtest.h>
