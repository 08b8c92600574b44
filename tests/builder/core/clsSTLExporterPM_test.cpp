#include "builder/core/clsSTLExporterPM.h"

#include <gtest/gtest.h>
