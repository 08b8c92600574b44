#include "builder/core/msrPreSmoothDataPM.h"
