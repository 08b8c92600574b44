#include "builder/core/clsDAEExporterPM.h"
