#include "builder/core/msrPatchDataPM.h"
