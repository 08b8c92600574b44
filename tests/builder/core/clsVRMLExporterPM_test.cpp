#include "builder/core/clsVRMLExporterPM.h"

#include <gtest/gtest.h>
