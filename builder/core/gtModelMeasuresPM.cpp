#include "builder/core/gtModelMeasuresPM.h"
