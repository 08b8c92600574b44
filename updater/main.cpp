#include <cstdio>

#include <QApplication>

#include "common/UpdaterSettings.h"
#include "common/qt/QtDataRoot.h"
#include "common/qt/QtMessageSink.h"
#include "platform/system/PresenceLock.h"
#include "platform/system/StaleTemporaries.h"
#include "updater/rvInstallerLauncher.h"
#include "updater/rvInstallerSignature.h"
#include "updater/rvRenovexFormPM.h"

using namespace common;

// Renovex, the update checker: one window that checks the maker's server for a newer release
// and, on request, downloads, verifies and starts the installer.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The title every message box carries.
    QApplication::setApplicationName("Harbelt Update");

    // What a program killed in the middle of a write left goes; the downloads record their
    // temporary names from now on. The window's one status line tells the download's steps, so
    // unrecorded writes are told on stderr.
    if (const std::string unrecorded =
            platform::UnrecordedWritesNotice(platform::TakeOverUnfinishedWrites({}));
        !unrecorded.empty())
        std::fprintf(stderr, "%s\n", unrecorded.c_str());

    QtMessageSink messages;
    updater::RenovexSetup setup;
    setup.dataRoot = ChooseDataRootForThisProgram();
    UpdaterSettings settings;
    if (const Status loaded =
            LoadUpdaterSettings(setup.dataRoot, settings, updater::CheckPublicKey);
        !loaded.ok)
        messages.ShowMessage(loaded.message, MessageIcon::Warning);
    setup.serverUrl = settings.serverUrl;
    setup.publicKeyPem = settings.publicKeyPem;
    // A lock folder that others could tamper with proves nothing; the window then refuses updates.
    const Result<std::filesystem::path> presence = platform::PresenceLockFolder(false);
    if (presence.status.ok)
        setup.presenceFolder = presence.value;
    updater::SpawnInstallerLauncher launcher;
    setup.messages = &messages;
    setup.launcher = &launcher;

    updater::TrvRenovexForm rvRenovexForm(setup);
    rvRenovexForm.show();
    return app.exec();
}
