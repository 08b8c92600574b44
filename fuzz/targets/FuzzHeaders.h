#pragma once

#include <string>

#include "builder/core/rmResourceManagerPM.h"

// Field-by-field comparison of the builder's scan headers, for the targets that read one file
// twice or save and reopen a model.
namespace fuzz {

inline std::string HeaderText(const builder::ScanHeader& h)
{
    return std::to_string(h.ScanType) + " " + std::to_string(h.ImageHeight) + " " +
           std::to_string(h.ImageWidth) + " " + std::to_string(h.HeaderReserved) + " " +
           std::to_string(h.CameraAngle) + " " + std::to_string(h.CenterMark) + " " +
           std::to_string(h.FrameCount) + " " + std::to_string(h.PointCount) + " " +
           std::to_string(h.HeaderExtra) + " " + std::to_string(h.RowCount) + " [" + h.SourceName +
           "]";
}

} // namespace fuzz
