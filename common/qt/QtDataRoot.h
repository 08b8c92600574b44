#pragma once

#include <string>

namespace common {

// The data root of a running program: the user's documents folder (XDG) when the suite is set
// up there, else the folder beside the program. Needs the application object.
std::string ChooseDataRootForThisProgram();

} // namespace common
