#include "builder/core/clsVRMLExporterPM.h"
