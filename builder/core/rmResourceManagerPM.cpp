#include "builder/core/rmResourceManagerPM.h"
