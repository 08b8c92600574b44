#include "builder/core/msrTriangulationPM.h"
