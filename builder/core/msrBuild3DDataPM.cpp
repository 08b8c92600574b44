#include "builder/core/msrBuild3DDataPM.h"
