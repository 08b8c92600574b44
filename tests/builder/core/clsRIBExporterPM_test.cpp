#include "builder/core/clsRIBExporterPM.h"

#include <gtest/gtest.h>
