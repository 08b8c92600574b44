#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include "platform/desktop/ScreenSaverInhibitor.h"
#include "platform/ioboard/SimulatedIoBoard.h"
#include "platform/parport/SimulatedParallelPort.h"
#include "scanner/app/msrMainFormPM.h"
#include "scanner/app/msrScannerWindows.h"
#include "scanner/app/ssfSplashScreenFormPM.h"
#include "shared/DesktopServices.h"
#include "tests/scanner/acquisition/rig/RigFakes.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

namespace scanner {

// Lets the window system run until `condition` holds; false when `ms` milliseconds passed first
// (a guard against a hang, not a timing).
template <class Condition> bool WaitFor(Condition&& condition, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Records pauses instead of pausing; `during` runs inside each one.
class FakeSleeper : public shared::Sleeper {
public:
    void Sleep(int milliseconds) override
    {
        pauses.push_back(milliseconds);
        if (during)
            during();
    }
    std::vector<int> pauses;
    std::function<void()> during;
};

// A desktop that opens only documents that exist, records every request and can refuse the
// priorities above normal or the start of programs.
class FakeDesktop : public shared::DesktopServices {
public:
    common::Status OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return common::Status::Ok();
    }
    common::Status OpenDocument(const std::filesystem::path& file) override
    {
        documents.push_back(file);
        if (throws)
            throw std::runtime_error("desktop layer broken");
        if (!std::filesystem::exists(file))
            return common::Status::Fail("Cannot open " + file.filename().string() +
                                        ": No such file.");
        return common::Status::Ok();
    }
    common::Status StartProgram(const std::filesystem::path& program) override
    {
        programs.push_back(program);
        if (throws)
            throw std::runtime_error("desktop layer broken");
        if (refuseStart)
            return common::Status::Fail("Cannot start Renovex: No such file.");
        return common::Status::Ok();
    }
    common::Status SetPriority(shared::ProcessPriority priority) override
    {
        priorities.push_back(priority);
        if (refusePriorityAboveNormal && priority != shared::ProcessPriority::Normal)
            return common::Status::Fail("Cannot set the high priority: Permission denied.");
        return common::Status::Ok();
    }

    std::vector<std::string> urls;
    std::vector<std::filesystem::path> documents;
    std::vector<std::filesystem::path> programs;
    std::vector<shared::ProcessPriority> priorities;
    bool refusePriorityAboveNormal = false;
    bool refuseStart = false;
    bool throws = false;
};

// A desktop's screen saver service that keeps one hold at a time, as the real one is used, and
// records each hold taken ("hold <reason>") and each hold released ("release"). With `refuse` it
// answers as a desktop without the service: "refused", and no hold.
class FakeScreenSaver : public platform::ScreenSaverInhibitor {
public:
    common::Status Inhibit(const std::string& reason) override
    {
        if (refuse) {
            calls.push_back("refused");
            return common::Status::Fail("The screen saver cannot be held off: no service.");
        }
        if (!held)
            calls.push_back("hold " + reason);
        held = true;
        return common::Status::Ok();
    }
    void Release() override
    {
        if (held)
            calls.push_back("release");
        held = false;
    }

    bool refuse = false;
    bool held = false;
    std::vector<std::string> calls;
};

// A preview that records what the window asks of it; `glErrors` are the codes its error query
// gives, the last one for ever when `stuck` (a lost context).
class FakePreview : public ScannerPreview {
public:
    bool Available() const override { return true; }
    common::Status CreateView(const std::function<void(const QString&)>& splash) override
    {
        calls.push_back("create");
        splash("Setting Up Pixel Format Descriptor");
        return common::Status::Ok();
    }
    void ResetView() override { calls.push_back("reset"); }
    void ToggleGraphicsMode() override
    {
        calls.push_back("toggle");
        if (host != nullptr)
            host->State().view.GraphicsMode = !host->State().view.GraphicsMode;
    }
    bool BuildFromScan(const std::string& file) override
    {
        calls.push_back("build " + file);
        return true;
    }
    unsigned ReadGLError() override
    {
        ++errorReads;
        if (glErrors.empty())
            return 0;
        const unsigned code = glErrors.front();
        if (!stuck || glErrors.size() > 1)
            glErrors.erase(glErrors.begin());
        return code;
    }
    void ShutdownGL() override { calls.push_back("gl shutdown"); }
    void InvertSurfaceColor(bool inverted) override
    {
        calls.push_back(inverted ? "invert surface" : "restore surface");
    }
    common::Status SaveFrameImage(const std::string& file) override
    {
        calls.push_back("save " + file);
        return saveFails ? common::Status::Fail("Cannot write " + file + ".")
                         : common::Status::Ok();
    }

    ScannerShellHost* host = nullptr;
    std::vector<std::string> calls;
    std::vector<unsigned> glErrors;
    bool stuck = false;
    bool saveFails = false;
    int errorReads = 0;
};

// The scanner's main window and the sixteen windows after it, made as the program makes them,
// on a data root of their own with the bundled settings, the simulated rig and fakes for
// everything that would wait or reach the desktop.
class ScannerHarness {
public:
    explicit ScannerHarness(bool withSplash = false)
    {
        const std::filesystem::path skeleton =
            std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner" / "settings";
        std::filesystem::create_directories(temp / "root/settings");
        std::filesystem::copy(skeleton, temp / "root/settings",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::skip_existing);
        for (const char* folder : {"frames", "documents", "scans", "data"})
            std::filesystem::create_directories(temp / "root" / folder);
        std::filesystem::create_directories(temp / "locks");
        std::filesystem::create_directories(temp / "program");
        if (withSplash)
            splash = new TssfSplashScreenForm(ProgramFolder(), sleeper);

        services.messages = &messages;
        services.sleeper = &sleeper;
        services.desktop = &desktop;
        services.screenSaver = &screenSaver;
        services.splash = splash;
        services.dataRoot = DataRoot();
        services.programFolder = ProgramFolder();
        services.presenceFolder = temp / "locks";
        services.unfinishedWritesFolder = temp / "unfinished";
        services.videoLayerAvailable = [this] { return videoLayer; };
        services.chooseFile = [this](QWidget*, const FileDialogRequest& request) {
            chosenFolders.push_back(QString::fromStdString(request.folder));
            dialogTitles.push_back(request.title);
            return chosenFile;
        };
        services.chooseFolder = [this](QWidget*, const QString&) { return chosenFolder; };
        services.terminate = [this] { ++terminated; };
    }

    ~ScannerHarness()
    {
        windows.reset();
        form.reset();
    }

    // Makes the windows in the program's order; `beforeWindows` runs on the main window first.
    void Create(const std::function<void(TmsrMainForm&)>& beforeWindows = {})
    {
        form = std::make_unique<TmsrMainForm>(services);
        if (beforeWindows)
            beforeWindows(*form);
        ScannerWindowSetup setup;
        setup.messages = &messages;
        setup.desktop = &desktop;
        setup.board = &board;
        setup.port = &port;
        setup.clock = rigClock;
        setup.dataRoot = DataRoot();
        setup.programFolder = ProgramFolder();
        setup.sharedWindows =
            makeSharedWindows ? makeSharedWindows(setup) : PlaceholderSharedWindows(setup);
        setup.memory = memory;
        windows = std::make_unique<ScannerWindowSet>(*form, setup);
        form->SetCompanionWindows(windows->Windows());
    }

    // Creates and shows the windows; the messages of start-up are forgotten.
    void Start()
    {
        Create();
        form->resize(1200, 900);
        form->show();
        QApplication::processEvents();
        messages.entries.clear();
    }

    // The settings records the settings windows show and edit.
    ScannerSettings& Settings() { return form->Core().Settings(); }

    std::string DataRoot() const { return (temp / "root").string() + "/"; }
    std::string ProgramFolder() const { return (temp / "program").string() + "/"; }
    std::filesystem::path LockFolder() const { return temp / "locks"; }

    TempDir temp;
    RecordingMessageSink messages;
    FakeSleeper sleeper;
    FakeDesktop desktop;
    FakeScreenSaver screenSaver;
    platform::SimulatedIoBoard board;
    platform::SimulatedParallelPort port;
    FakeRigClock clock;
    // The rig's clock the windows get; a test that times the rig points it at a real one.
    RigClock* rigClock = &clock;
    TssfSplashScreenForm* splash = nullptr; // freed by the main window
    ScannerServices services;
    bool videoLayer = true;
    // The machine's memory as the Process Settings window reads it: 8 GB, 6 GB of them free, so
    // that its memory slider reaches 6144 MB on every machine the tests run on.
    MemoryProbe memory{[] {
                           return common::Result<uint64_t>{8192ull * 1048576, {}};
                       },
                       [] {
                           return common::Result<uint64_t>{6144ull * 1048576, {}};
                       }};
    // The shared windows; empty: their stand-ins.
    std::function<SharedWindowMakers(const ScannerWindowSetup&)> makeSharedWindows;
    // What the file dialogs and the folder dialog answer (nullopt: cancelled).
    std::optional<QString> chosenFile;
    std::optional<QString> chosenFolder;
    std::vector<std::string> dialogTitles;
    std::vector<QString> chosenFolders;
    int terminated = 0;
    std::unique_ptr<TmsrMainForm> form;
    std::unique_ptr<ScannerWindowSet> windows;
};

} // namespace scanner
