#include "builder/core/clsOBJExporterPM.h"
