#pragma once

#include <functional>
#include <string>

#include "common/Status.h"
#include "platform/http/HttpDownloader.h"
#include "shared/prvPelmoraRenovexFormPM.h"

namespace common {
class MessageSink;
}

namespace builder {

// The server path of the builder's version file and where it is kept under the data root.
inline constexpr const char* kBuilderVersionFilePath =
    "/PelmoraV2/download/applications/versioncheck/cvbPM2.txt";
inline constexpr const char* kBuilderVersionFileCopy = "data/vcc";

// What the update notice needs from outside; main() fills it from the settings files, tests with
// their own server and recorders. The window does not own the sink.
struct UpdateNoticeSetup {
    std::string dataRoot;  // ends with '/'
    std::string serverUrl; // https base address without a trailing '/'
    platform::HttpDownloadOptions download;
    common::MessageSink* messages = nullptr;
    std::function<common::Status(const std::string& url)> openUrl; // the desktop's web browser
    std::function<void()> closeProgram;                            // asks the main window to close
};

// The builder's update notice: fetches "cvbPM2.txt" into the data root's "data/vcc"; its OK asks
// whether the program may close for the update.
class TprvPelmoraRenovexForm : public shared::TprvPelmoraRenovexForm {
public:
    explicit TprvPelmoraRenovexForm(UpdateNoticeSetup setup, QWidget* parent = nullptr);
};

} // namespace builder
