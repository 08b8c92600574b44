#pragma once

#include "builder/core/rmResourceManagerPM.h"
