#include "builder/core/clsRAWExporterPM.h"
