#pragma once

#include <string>

#include "shared/prvPelmoraRenovexFormPM.h"

namespace builder {

// The server path of the builder's version file and where it is kept under the data root.
inline constexpr const char* kBuilderVersionFilePath =
    "/PelmoraV2/download/applications/versioncheck/cvbPM2.txt";
inline constexpr const char* kBuilderVersionFileCopy = "data/vcc";

// What the update notice needs from outside: the data root and the services (main() fills them
// from the settings files, tests with their own server and recorders).
struct UpdateNoticeSetup : shared::UpdateNoticeServices {
    std::string dataRoot; // ends with '/'
};

// The builder's update notice: fetches "cvbPM2.txt" into the data root's "data/vcc"; its OK asks
// whether the program may close for the update.
class TprvPelmoraRenovexForm : public shared::TprvPelmoraRenovexForm {
public:
    explicit TprvPelmoraRenovexForm(UpdateNoticeSetup setup, QWidget* parent = nullptr);
};

} // namespace builder
