#include "builder/core/clsDXFExporterPM.h"

#include <gtest/gtest.h>
