#include "builder/core/clsRIBExporterPM.h"
