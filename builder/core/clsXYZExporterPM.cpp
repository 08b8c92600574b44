#include "builder/core/clsXYZExporterPM.h"
