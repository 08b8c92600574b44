#include "builder/core/clsRAWExporterPM.h"

#include <gtest/gtest.h>
