#pragma once

#include <functional>
#include <string>

#include "common/Status.h"
#include "shared/prvPelmoraRenovexFormPM.h"

namespace common {
class MessageSink;
}

namespace scanner {

// The server path of the scanner's version file and where it is kept under the program's
// folder.
inline constexpr const char* kScannerVersionFilePath =
    "/PelmoraV2/download/applications/versioncheck/cvsPM2.txt";
inline constexpr const char* kScannerVersionFileCopy = "data/vcc";

// What the scanner's update notice needs from outside: the program's folder and the services.
// Its closeProgram, run on Yes to the close question, is the main window's close, whose prompts
// stop the rig and offer unsaved results for saving.
struct UpdateNoticeSetup : shared::UpdateNoticeServices {
    std::string programFolder; // the folder of the program file, ends with '/'
};

// The setup main() gives: the server the update checker's settings under `dataRoot` name (the
// default server when they cannot be read), the other fields as passed.
UpdateNoticeSetup ScannerUpdateNoticeSetup(
    const std::string& dataRoot, const std::string& programFolder, common::MessageSink& messages,
    std::function<common::Status(const std::string&)> openUrl, std::function<void()> closeProgram);

// The scanner's update notice: fetches "cvsPM2.txt" into the program folder's "data/vcc"
// (whatever the data root); OK only closes the window, and every close asks whether the
// program may close to install the update.
class TprvPelmoraRenovexForm : public shared::TprvPelmoraRenovexForm {
public:
    explicit TprvPelmoraRenovexForm(UpdateNoticeSetup setup, QWidget* parent = nullptr);
};

} // namespace scanner
