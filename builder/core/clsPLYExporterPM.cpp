#include "builder/core/clsPLYExporterPM.h"
