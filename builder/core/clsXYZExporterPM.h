#pragma once

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"
