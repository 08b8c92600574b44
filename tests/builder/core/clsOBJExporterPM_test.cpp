#include "builder/core/clsOBJExporterPM.h"

#include <gtest/gtest.h>
