#pragma once

#include <filesystem>
#include <string>

#include "builder/core/clsExportProtocol.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// A wall-clock reading in local time, with the local zone's distance from UTC.
struct LocalDateTime {
    int year = 1970;
    int month = 1;            // 1..12
    int day = 1;              // 1..31
    int hour = 0;             // 0..23
    int minute = 0;           // 0..59
    int second = 0;           // 0..60 (a leap second)
    int utcOffsetMinutes = 0; // local time minus UTC, e.g. 60 for CET
};

// Where the COLLADA writer takes the time of its <created> and <modified> stamps; tests pass a
// fixed one.
using LocalClock = LocalDateTime (*)();

// The system clock read as local time (time zone from the environment).
LocalDateTime CurrentLocalDateTime();

// ISO 8601 date-time with seconds and the zone offset, as XML Schema's dateTime reads it:
// "2024-03-05T14:07:09+01:00".
std::string FormatIsoDateTime(const LocalDateTime& time);

// Writes the visible triangles of store.model as a COLLADA 1.4.1 document `fileName`: one mesh
// of unshared positions, one normal per triangle, one Blinn material and a visual scene that
// instantiates the mesh. With `withTexture` it adds the image "<base name>.jpg" (the picture the
// caller writes beside the file; the reference is percent-encoded as a URI) and the texture
// coordinates U, V (0..1) of every corner. <created> and <modified> take the current local time.
//
// Reports its steps and progress through `context` ("COLLADA File Export Completed" at 100). The
// file is replaced only when complete; a cancelled or failed export leaves it as it was. A file
// that cannot be created shows "COLLADA File Saving Failed" (error icon). Formats on
// context.threads threads; the bytes do not depend on the thread count.
common::Status ExportDae(const std::filesystem::path& fileName, const ResourceStore& store,
                         ExportContext& context, bool withTexture);

// ExportDae with the time stamps read from `clock`, called once for each stamp.
common::Status ExportDaeWithClock(const std::filesystem::path& fileName, const ResourceStore& store,
                                  ExportContext& context, bool withTexture, LocalClock clock);

} // namespace builder
