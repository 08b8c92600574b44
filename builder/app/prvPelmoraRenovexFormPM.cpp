#include "builder/app/prvPelmoraRenovexFormPM.h"

#include <filesystem>
#include <utility>

namespace builder {

namespace {

shared::UpdateNoticeSetup SharedSetup(UpdateNoticeSetup setup)
{
    shared::UpdateNoticeSetup notice;
    notice.versionFilePath = kBuilderVersionFilePath;
    notice.versionCopy = std::filesystem::path(setup.dataRoot) / kBuilderVersionFileCopy;
    notice.serverUrl = std::move(setup.serverUrl);
    notice.download = std::move(setup.download);
    notice.messages = setup.messages;
    notice.openUrl = std::move(setup.openUrl);
    notice.closeProgram = std::move(setup.closeProgram);
    notice.closeQuestion = "Pelmora Needs to Close Before Update is Installed. Close Pelmora Now?";
    return notice;
}

} // namespace

TprvPelmoraRenovexForm::TprvPelmoraRenovexForm(UpdateNoticeSetup setup, QWidget* parent)
    : shared::TprvPelmoraRenovexForm(SharedSetup(std::move(setup)), parent)
{
}

} // namespace builder
