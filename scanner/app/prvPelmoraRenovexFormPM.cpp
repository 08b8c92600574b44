/*
 * Turns the scanner's update setup into the shared update notice's setup. ScannerUpdateNoticeSetup
 * reads the server from the update checker's settings and packs it with the program folder and the
 * passed services. The constructor then passes that setup through SharedSetup, which adds the
 * scanner's version file paths, the close question and askOnEveryClose before the shared form
 * receives it.
 */
#include "scanner/app/prvPelmoraRenovexFormPM.h"

#include <filesystem>
#include <utility>

#include "common/UpdaterSettings.h"

using namespace common;

namespace scanner {

namespace {

shared::UpdateNoticeSetup SharedSetup(UpdateNoticeSetup setup)
{
    shared::UpdateNoticeSetup notice;
    notice.versionFilePath = kScannerVersionFilePath;
    // The copy lives under the program folder, not the data root: "/opt/scan/" gives
    // "/opt/scan/data/vcc".
    notice.versionCopy = std::filesystem::path(setup.programFolder) / kScannerVersionFileCopy;
    // The services pass unchanged.
    static_cast<shared::UpdateNoticeServices&>(notice) = std::move(setup);
    notice.closeQuestion = "Pelmora Needs to Close in order to Install Update. Close Pelmora Now?";
    // With this set, every close of the notice asks the close question, not only the first.
    notice.askOnEveryClose = true;
    return notice;
}

} // namespace

UpdateNoticeSetup ScannerUpdateNoticeSetup(const std::string& dataRoot,
                                           const std::string& programFolder, MessageSink& messages,
                                           std::function<Status(const std::string&)> openUrl,
                                           std::function<void()> closeProgram)
{
    UpdaterSettings settings;
    // Only the server is wanted, so the key is left unread; a bad file keeps the default server.
    (void)LoadUpdaterSettings(dataRoot, settings, nullptr);
    UpdateNoticeSetup setup;
    setup.programFolder = programFolder;
    setup.serverUrl = settings.serverUrl;
    // Only the sink's address is kept, so `messages` must outlive the setup and any form built
    // from it.
    setup.messages = &messages;
    setup.openUrl = std::move(openUrl);
    setup.closeProgram = std::move(closeProgram);
    return setup;
}

// `setup` is moved into SharedSetup, so the scanner's fields are filled in before the shared base
// is constructed.
TprvPelmoraRenovexForm::TprvPelmoraRenovexForm(UpdateNoticeSetup setup, QWidget* parent)
    : shared::TprvPelmoraRenovexForm(SharedSetup(std::move(setup)), parent)
{
}

} // namespace scanner
