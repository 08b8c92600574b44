#include "builder/core/clsSTLExporterPM.h"
