#pragma once

#include <string>

namespace common {

// The file names of a save dialog whose types each stand for one kind of file ("PLY (*.ply)").
// A name's extension runs from the last '.' of its last path element, the dot included, as
// Qt's file dialog sees it: "a.tar.gz" has ".gz", ".hidden" has ".hidden", "shots.d/frame" has
// none.

// The extension a type line stands for: that of the first pattern between its parentheses
// ("PLY (*.ply)" gives ".ply", "Video (*.avi *.wmv)" gives ".avi"). Empty when that pattern
// names no extension ("All Files (*)") or the line holds no pattern.
std::string TypeLineExtension(const std::string& typeLine);

// The file-name box's text once the user chose a type whose extension is `extension`: the
// extension of the typed name replaced by it, or it appended to a name without one. What names
// no file (an empty box, a folder ending in '/') and a type without an extension leave the text
// as it is.
std::string NameForChosenType(const std::string& typed, const std::string& extension);

// The name chosen in a save dialog as a file of `extension` (".rsd"): the extension is appended
// unless the name has it already, in any case ("vase.RSD" stays as it is, "a.rsd.bak" does not).
// Here the extension is what std::filesystem sees (a name that starts with its only dot has
// none). Every save of the scanner names its file so.
std::string WithExtension(const std::string& chosen, const std::string& extension);

} // namespace common
