#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "common/BoxStatus.h"
#include "common/Status.h"

namespace common {

// Six values on a 0-to-1 scale (Level and Option have their own meaning per entity).
struct ColorEntity {
    double Red = 0, Green = 0, Blue = 0, Alpha = 0, Level = 0, Option = 0;

    bool operator==(const ColorEntity&) const = default;
};

// The five colours, in file order: Points, Line, Guides, Background, Surface.
struct ColorSettingsRecord {
    ColorEntity Points;     // point and line overlays
    ColorEntity Line;       // the colour the view is cleared to
    ColorEntity Guides;     // rotate guide and axes; Option selects the guide style
    ColorEntity Background; // gradient base; Option keeps "Remove Background Gradient"
    ColorEntity Surface;    // the model; Level is the builder's specular level

    bool operator==(const ColorSettingsRecord&) const = default;

    std::array<ColorEntity*, 5> All() { return {&Points, &Line, &Guides, &Background, &Surface}; }
    std::array<const ColorEntity*, 5> All() const
    {
        return {&Points, &Line, &Guides, &Background, &Surface};
    }
};

// Whether a view draws its background flat, without the gradient. The colour window's "Remove
// Background Gradient" box acts on the view at once and reaches the record's Background option
// only when the window closes: `box` is the box as it stands once the window exists (unset
// before); without it the option decides.
bool BackgroundGradientRemoved(const std::optional<bool>& box, const ColorSettingsRecord& colors);

// The colour file "settings/cs" under a data root (which ends with '/'). The builder and the
// scanner both read and write this one file, so each sees the other's colours.
std::filesystem::path ColorSettingsPath(const std::string& dataRoot);

// Reads the colour file: five lines of six reals. `colors` changes only when every number was
// read; a file shorter than its layout gives 0 for every missing value. A file that cannot be
// opened fails with the box "Could Not Load Color Settings" and `icon`, one holding text where a
// number belongs with the same box with the reason and the file's path added; the status of
// both names the file and the reason, for the caller's status bar.
BoxStatus ReadColorSettingsFile(const std::filesystem::path& file, ColorSettingsRecord& colors,
                                MessageIcon icon);

// The failure of a settings file that could not be opened: `opened` as the reader gave it, or,
// when the file's folder is missing, a reason that names the folder.
Status SettingsOpenFailure(const std::filesystem::path& file, Status opened);

// Writes the colour file in the 23-character scientific form, CR LF line ends. The file is
// replaced at once (a temporary file renamed over it), so the other program never reads half a
// file; any failure, a missing folder included, leaves the old file as it was and fails with the
// box "Could Not Save Color Settings" and `icon`, the writer's reason in its status.
BoxStatus WriteColorSettingsFile(const std::filesystem::path& file,
                                 const ColorSettingsRecord& colors, MessageIcon icon);

} // namespace common
