// The scanner main window's menu bar: its items, their names and the commands they trigger.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string>

#include "common/MakerInfo.h"
#include "common/qt/GuardedMenuItems.h"
#include "scanner/acquisition/video/msrScannerVideo.h"
#include "scanner/app/msrMainFiles.h"
#include "scanner/app/msrMainFormPM.h"
#include "shared/PriorityMenu.h"

using shared::ProcessPriority;

namespace scanner {

using MenuItems = common::GuardedMenuItems<TmsrMainForm>;

namespace {

// A Video menu command: runs on the window's video, or says the video is not there.
template <class Command> auto OnVideo(TmsrMainForm* form, Command command)
{
    // The command is handed to RunVideoCommand only when the item is triggered. Building the menu
    // never touches the video, so these items can be made before the window has one.
    return [form, command] { form->RunVideoCommand(command); };
}

} // namespace

// Each Add call appends its item in call order, so the order of these lines is the order of the
// menu. The two separators enclose the priority items that shared::AddPriorityMenu adds between
// them.
void TmsrMainForm::AddFileMenu()
{
    TmsrMainForm& form = *this;
    TmsrMainForm* f = &form;
    QMenu* file = form.menuBar()->addMenu("File");
    MenuItems items(form, file);
    // Add receives the window's action member, a name string equal to that member's name, the
    // caption and the command lambda. The lambda captures only the window pointer.
    items.Add(f->OpenScan1, "OpenScan1", "Open Scan", [f] { f->OpenScan1Click(); });
    items.Add(f->OpenTexture1, "OpenTexture1", "Open Texture", [f] { f->OpenTexture1Click(); });
    // The open commands are the window's own methods, while the save and export commands go to the
    // Files() part.
    items.Add(f->SaveScan1, "SaveScan1", "Save Scan", [f] { f->Files().SaveScan1Click(); });
    items.Add(f->SaveTexture1, "SaveTexture1", "Save Texture",
              [f] { f->Files().SaveTexture1Click(); });
    items.Add(f->SaveScanFrames1, "SaveScanFrames1", "Save Scan Frames",
              [f] { f->Files().SaveScanFrames1Click(); });
    items.Add(f->SaveOBJ1, "SaveOBJ1", "Export as OBJ", [f] { f->Files().SaveOBJ1Click(); });
    // Snap Shot Frame is the only File item sent through OnVideo, so it is the only one that
    // depends on the window's video.
    items.Add(f->SnapShotFrame1, "SnapShotFrame1", "Snap Shot Frame",
              OnVideo(f, [](ScannerVideo& v) { v.Commands().TakeSnapShot(); }));
    file->addSeparator();
    // Normal1, High1 and RealTime1 are the same three actions that ShowPriorityMarks marks later.
    // The callback passes the chosen priority on to SetPriority.
    shared::AddPriorityMenu(form, file, f->Normal1, f->High1, f->RealTime1,
                            [f](ProcessPriority priority) { f->SetPriority(priority); });
    file->addSeparator();
    items.Add(f->Exit1, "Exit1", "Exit", [f] { f->Exit1Click(); });
}

// The Settings submenu is created before any session item, so it heads the Scan menu, above
// Initialize through Cancel.
void TmsrMainForm::AddScanMenu()
{
    TmsrMainForm& form = *this;
    TmsrMainForm* f = &form;
    QMenu* scan = form.menuBar()->addMenu("Scan");
    MenuItems settings(form, scan->addMenu("Settings"));
    settings.Add(f->Process1, "Process1", "Process", [f] { f->Process1Click(); });
    settings.Add(f->Compiler1, "Compiler1", "Compiler", [f] { f->Compiler1Click(); });
    settings.Add(f->DeviceInterface1, "DeviceInterface1", "Device Interface",
                 [f] { f->DeviceInterface1Click(); });
    MenuItems items(form, scan);
    // These five items call the session commands directly, not through OnVideo. ScannerMainScreen
    // lists the same commands as also run by the Scan Session Panel's buttons.
    items.Add(f->Initialize1, "Initialize1", "Initialize", [f] { f->InitializeSession(); });
    items.Add(f->StartScan1, "StartScan1", "Start Scan", [f] { f->StartSession(); });
    items.Add(f->StopScan1, "StopScan1", "Stop Scan", [f] { f->StopSession(); });
    items.Add(f->CompileScan1, "CompileScan1", "Compile Scan", [f] { f->CompileSession(); });
    items.Add(f->Cancel1, "Cancel1", "Cancel", [f] { f->CancelSession(); });
    scan->addSeparator();
    items.Add(f->ShowScanSessionPanel1, "ShowScanSessionPanel1", "Show Scan Session Panel",
              OnVideo(f,
                      [f](ScannerVideo& v) {
                          // While the video is recording the item does nothing, so the session
                          // panel cannot be toggled mid-recording. The check reads ScannerState at
                          // trigger time, not at build time.
                          if (!f->State().video.Recording)
                              v.Commands().ToggleScanSessionPanel();
                      }),
              true);
}

// Qt places a submenu where addMenu is called, so this menu reads Set Device, Video On, Video Off,
// Camera Settings, Set Video File name, Record Video, Dual Camera, Show Video Capture Panel.
void TmsrMainForm::AddCaptureMenu(QMenu* video)
{
    TmsrMainForm& form = *this;
    TmsrMainForm* f = &form;
    QMenu* capture = video->addMenu("Capture");
    MenuItems items(form, capture);
    items.Add(f->SetDevice1, "SetDevice1", "Set Device",
              OnVideo(f, [](ScannerVideo& v) { v.Devices().SetDeviceMenu(); }));
    items.Add(f->VideoOn1, "VideoOn1", "Video On",
              OnVideo(f, [](ScannerVideo& v) { v.Commands().VideoOn(); }));
    items.Add(f->VideoOff1, "VideoOff1", "Video Off",
              OnVideo(f, [](ScannerVideo& v) { v.Commands().VideoOff(); }));
    MenuItems settings(form, capture->addMenu("Camera Settings"));
    // The two camera-control items pass the same first argument, 1. Only the flag differs: false
    // for the standard controls, true for the advanced ones.
    settings.Add(f->StandardControls1, "StandardControls1", "Standard Controls",
                 OnVideo(f, [](ScannerVideo& v) { v.Commands().ShowCameraControls(1, false); }));
    settings.Add(f->AdvancedControls1, "AdvancedControls1", "Advanced Controls",
                 OnVideo(f, [](ScannerVideo& v) { v.Commands().ShowCameraControls(1, true); }));
    items.Add(f->SetVideoFilename1, "SetVideoFilename1", "Set Video File name",
              OnVideo(f, [](ScannerVideo& v) { v.Commands().SetVideoFileName(); }));
    items.Add(f->RecordVideo1, "RecordVideo1", "Record Video",
              OnVideo(f, [](ScannerVideo& v) { v.Commands().RecordVideo(); }));
    MenuItems dual(form, capture->addMenu("Dual Camera"));
    dual.Add(f->SetDevices1, "SetDevices1", "Set Devices",
             OnVideo(f, [](ScannerVideo& v) { v.Devices().ShowSetDevicesForm(); }));
    items.Add(f->ShowVideoCapturePanel1, "ShowVideoCapturePanel1", "Show Video Capture Panel",
              OnVideo(f, [](ScannerVideo& v) { v.Commands().ToggleCapturePanel(); }), true);
}

// Transcode Video is the one Player item not wrapped in OnVideo, so its command runs whether or
// not the window has a video.
void TmsrMainForm::AddPlayerMenu(QMenu* video)
{
    TmsrMainForm& form = *this;
    TmsrMainForm* f = &form;
    MenuItems items(form, video->addMenu("Player"));
    items.Add(f->OpenVideoFile1, "OpenVideoFile1", "Open Video File",
              OnVideo(f, [](ScannerVideo& v) { v.Player().OpenVideoFile(); }));
    items.Add(f->Play1, "Play1", "Play",
              OnVideo(f, [](ScannerVideo& v) { v.Player().PlayCommand(); }));
    items.Add(f->Close1, "Close1", "Close",
              OnVideo(f, [](ScannerVideo& v) { v.Player().CloseCommand(); }));
    items.Add(f->TranscodeVideo1, "TranscodeVideo1", "Transcode Video",
              [f] { f->TranscodeVideoCommand(); });
    items.Add(f->ShowVideoPlayerPanel1, "ShowVideoPlayerPanel1", "Show Video Player Panel",
              OnVideo(f, [](ScannerVideo& v) { v.Commands().ShowPlayerPanelCommand(); }), true);
}

// Capture and Player are built first, so they head the Video menu. Fold Video, Rotate Video, Flip
// Video, Set AOI and Enhancements follow in call order.
void TmsrMainForm::AddVideoMenu()
{
    TmsrMainForm& form = *this;
    TmsrMainForm* f = &form;
    QMenu* video = form.menuBar()->addMenu("Video");
    AddCaptureMenu(video);
    AddPlayerMenu(video);
    MenuItems items(form, video);
    items.Add(f->FoldVideo1, "FoldVideo1", "Fold Video",
              OnVideo(f, [](ScannerVideo& v) { v.Commands().FoldVideoCommand(); }), true);
    MenuItems rotate(form, video->addMenu("Rotate Video"));
    rotate.Add(f->NoRotation1, "NoRotation1", "No Rotation",
               OnVideo(f, [](ScannerVideo& v) { v.Commands().NoRotation(); }), true, true);
    // RotateNinety(true) is the clockwise turn and RotateNinety(false) the counterclockwise one,
    // matching the captions "90 CW" and "90 CCW".
    rotate.Add(f->CW1, "CW1", "90 CW",
               OnVideo(f, [](ScannerVideo& v) { v.Commands().RotateNinety(true); }), true);
    rotate.Add(f->CCW1, "CCW1", "90 CCW",
               OnVideo(f, [](ScannerVideo& v) { v.Commands().RotateNinety(false); }), true);
    MenuItems flip(form, video->addMenu("Flip Video"));
    flip.Add(f->Horizontal1, "Horizontal1", "Horizontal",
             OnVideo(f, [](ScannerVideo& v) { v.Commands().FlipHorizontal(); }), true);
    flip.Add(f->Vertical1, "Vertical1", "Vertical",
             OnVideo(f, [](ScannerVideo& v) { v.Commands().FlipVertical(); }), true);
    // The area of interest window owns its command.
    items.Add(f->SetAOI1, "SetAOI1", "Set AOI", [f] { f->SetAOI1Click(); });
    items.Add(f->Enhancements1, "Enhancements1", "Enhancements",
              OnVideo(f, [](ScannerVideo& v) { v.Commands().ToggleEnhancements(); }));
}

// Render is created as a submenu first. Reset View, Color, Auto Rotate and the hidden Pre Smooth
// follow it, and a separator sets Set Graphics Mode apart at the end.
void TmsrMainForm::AddGraphicsMenu()
{
    TmsrMainForm& form = *this;
    TmsrMainForm* f = &form;
    QMenu* graphics = form.menuBar()->addMenu("Graphics");
    MenuItems render(form, graphics->addMenu("Render"));
    render.Add(
        f->Surface1, "Surface1", "Surface", [f] { f->Surface1Click(); }, true, true);
    render.Add(
        f->Wire1, "Wire1", "Wire", [f] { f->Wire1Click(); }, true);
    MenuItems items(form, graphics);
    items.Add(f->ResetView1, "ResetView1", "Reset View", [f] { f->ResetView1Click(); });
    items.Add(f->Color1, "Color1", "Color", [f] { f->Color1Click(); });
    items.Add(
        f->AutoRotate1, "AutoRotate1", "Auto Rotate", [f] { f->AutoRotate1Click(); }, true);
    // Nothing reads it: both preview builds always smooth with three points.
    items.Add(
        f->PreSmooth1, "PreSmooth1", "Pre Smooth", [] {}, true);
    // The action still exists and still has a member, so code that reads PreSmooth1 keeps working.
    // Only the menu entry is hidden.
    f->PreSmooth1->setVisible(false);
    graphics->addSeparator();
    items.Add(
        f->SetGraphicsMode1, "SetGraphicsMode1", "Set Graphics Mode",
        [f] { f->SetGraphicsMode1Click(); }, true);
}

void TmsrMainForm::AddInfoMenu()
{
    TmsrMainForm& form = *this;
    TmsrMainForm* f = &form;
    QMenu* info = form.menuBar()->addMenu("Info");
    MenuItems items(form, info);
    items.Add(f->SystemOverview1, "SystemOverview1", "System Overview",
              [f] { f->ShowCompanion(f->m_windows.systemOverview); });
    MenuItems documents(form, info->addMenu("Documents"));
    // License and Disclaimer each pass a PDF name, a text file name and a failure message. Read Me
    // passes null for the PDF and for the message, leaving only readme.txt.
    documents.Add(f->License1, "License1", "License", [f] {
        f->OpenDocument("License.pdf", "License.txt", "License File Could Not Be Opened");
    });
    documents.Add(f->Disclaimer1, "Disclaimer1", "Disclaimer", [f] {
        f->OpenDocument("Disclaimer.pdf", "Disclaimer.txt", "Disclaimer File Could Not Be Opened");
    });
    documents.Add(f->ReadMe1, "ReadMe1", "Read Me",
                  [f] { f->OpenDocument(nullptr, "readme.txt", nullptr); });
    info->addSeparator();
    // Both web links append a path directly to kMakerHomePage. No separator is inserted here.
    items.Add(f->OnlineInformation1, "OnlineInformation1", "Online Information",
              [f] { f->OpenWebPage(std::string(common::kMakerHomePage) + "download.html"); });
    items.Add(f->JoinHarbeltForum1, "JoinHarbeltForum1", "Join Harbelt Forum",
              [f] { f->OpenWebPage(std::string(common::kMakerHomePage) + "forum/"); });
    // The forum item is built and wired like the others, then hidden, so JoinHarbeltForum1 is a
    // live action that the menu does not show.
    f->JoinHarbeltForum1->setVisible(false);
    items.Add(f->CheckforUpdates1, "CheckforUpdates1", "Check for Updates",
              [f] { f->CheckforUpdates1Click(); });
    items.Add(f->HarbeltHome1, "HarbeltHome1", "Harbelt Home",
              [f] { f->OpenWebPage(common::kMakerHomePage); });
    info->addSeparator();
    items.Add(f->About1, "About1", "About", [f] { f->ShowCompanion(f->m_windows.about); });
}

// Each Add*Menu call appends to the menu bar with addMenu, so this order gives File, Scan, Video,
// Graphics, Info. The action members are set only once this has run.
void TmsrMainForm::CreateMenus()
{
    AddFileMenu();
    AddScanMenu();
    AddVideoMenu();
    AddGraphicsMenu();
    AddInfoMenu();
}

void TmsrMainForm::ShowPriorityMarks(ProcessPriority priority)
{
    // This uses the same three actions that AddFileMenu gave to AddPriorityMenu, so it relies on
    // CreateMenus having run first.
    shared::ShowPriorityMarks(Normal1, High1, RealTime1, priority);
}

} // namespace scanner
