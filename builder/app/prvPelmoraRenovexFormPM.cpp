/*
 * Turns the builder's UpdateNoticeSetup into the shared notice setup: it fixes the version file
 * paths and the close question and passes the services through unchanged.
 */
#include "builder/app/prvPelmoraRenovexFormPM.h"

#include <filesystem>
#include <utility>

namespace builder {

namespace {

shared::UpdateNoticeSetup SharedSetup(UpdateNoticeSetup setup)
{
    shared::UpdateNoticeSetup notice;
    notice.versionFilePath = kBuilderVersionFilePath;
    // The copy is kept under the data root, which the caller's setup supplies.
    notice.versionCopy = std::filesystem::path(setup.dataRoot) / kBuilderVersionFileCopy;
    // The services pass unchanged.
    static_cast<shared::UpdateNoticeServices&>(notice) = std::move(setup);
    notice.closeQuestion = "Pelmora Needs to Close Before Update is Installed. Close Pelmora Now?";
    return notice;
}

} // namespace

TprvPelmoraRenovexForm::TprvPelmoraRenovexForm(UpdateNoticeSetup setup, QWidget* parent)
    : shared::TprvPelmoraRenovexForm(SharedSetup(std::move(setup)), parent)
{
}

} // namespace builder
