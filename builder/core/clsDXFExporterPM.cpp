#include "builder/core/clsDXFExporterPM.h"
