#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "builder/core/clsDAEExporterPM.h"
#include "builder/core/clsExportProtocol.h"
#include "builder/core/clsNativeSaveModelPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "common/MessageSink.h"
#include "common/ProgressSink.h"

namespace builder {

// The one entry point through which the builder writes a model: the native model file or one of
// the nine export formats, chosen by the file name's extension.

// What a writer of the table gets besides the target and the progress context.
struct ExportJob {
    const ResourceStore& store;
    ModelTexturePixels texture; // read by the model file writer only
    bool withTexture = false;   // the model's texture is shown; the caller has written the
                                // picture beside OBJ, VRML and COLLADA targets
    LocalClock clock = CurrentLocalDateTime; // the time COLLADA stamps its document with
};

using ExportWriter = common::Status (*)(const std::filesystem::path& fileName, const ExportJob& job,
                                        ExportContext& context);

// One row of the export table.
struct ExportFormat {
    std::string_view extension; // ".stl", lower case with its point
    std::string_view name;      // "STL", as the export dialog's filter shows it
    std::string_view caption;   // the progress window's caption while it runs
    bool takesTexture = false;  // the writer sees ExportJob::withTexture (otherwise false)
    ExportWriter write = nullptr;
};

// The formats in the order the export dialog offers them, then the native model file. The
// export dialog builds its types from this table, so dialog and dispatch cannot drift apart.
extern const std::array<ExportFormat, 10> kExportFormats;

// The rows the export dialog offers, in its order: every row but the native model file's, which
// the save dialog writes.
std::span<const ExportFormat> ExportDialogFormats();

// A row as the export dialog's filter lists it: "STL (*.stl)".
std::string ExportFilterLabel(const ExportFormat& format);

// True when the export dialog writes the picture of the texture beside an export with this
// extension (from the last '.', with the dot): in any case, that of a dialog row that takes a
// texture (".obj", ".wrl", ".dae"), as the dispatcher compares it to choose the writer.
bool ExportWritesTexturePicture(std::string_view extension);

// The row whose extension equals the file name's (from its last '.'), compared without regard
// to case ("cup.OBJ" is OBJ); null when there is none ("x.stl.bak", "noext").
const ExportFormat* FindExportFormat(const std::filesystem::path& fileName);

// The completion text of the model file row, shown at 100 only when the save succeeded.
inline constexpr const char* kKmfSavedText = "KMF File Saving Completed";

// Writes `fileName` with the writer its extension chooses. The job line becomes "Export " and
// the file name without its folder; ProgressPercent starts at 0. The row's caption is the display's
// to show (FindExportFormat), before the job starts. An extension outside the table shows "File
// Format <ext> Not Supported for Export" (error icon), writes nothing and fails. The result is the
// writer's: ok only when the file is complete on disk, so the caller marks the model saved on ok
// alone. A failed or cancelled job leaves the previous file as it was. The model file row adds the
// completion text kKmfSavedText at 100 after a successful save.
common::Status ExportFile(const std::filesystem::path& fileName, const ExportJob& job,
                          ExportContext& context);

// Where a save or an export shows its progress: the job line, the status line and the bar the
// writers move, on a display that is on screen only while the job runs. The builder's progress
// window is one; the builder's core runs every job on the display its screen supplies.
class ExportProgressDisplay : public common::ProgressSink {
public:
    // Puts the display on screen with `caption` ("Export Progress STL") and paints it.
    virtual void Open(const std::string& caption) = 0;
    // Takes the display off the screen after the job.
    virtual void Close() = 0;
};

// ExportFile above, shown on `display`: the job line "Export <name>", the bar at 0, the display
// opened with the row's caption, the writer run, and the display closed again, also when the
// writer throws. An extension outside the table gets its box without the display opening, as a
// display coming up behind the box would only cover it. `messages` shows the writers' boxes; the
// text is formatted on `threads` threads. Returns the writer's result.
common::Status ExportFile(const std::filesystem::path& fileName, const ExportJob& job,
                          ExportProgressDisplay& display, common::MessageSink& messages,
                          unsigned threads = common::kAllCores);

} // namespace builder
