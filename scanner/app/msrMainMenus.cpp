#include "scanner/app/msrMainMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string>

#include "common/MakerInfo.h"
#include "common/qt/GuardedMenuItems.h"
#include "scanner/app/msrMainFormPM.h"

using shared::ProcessPriority;

namespace scanner {

using MenuItems = common::GuardedMenuItems<TmsrMainForm>;

void TmsrMainMenus::AddFileMenu(TmsrMainForm& form)
{
    TmsrMainForm* f = &form;
    QMenu* file = form.menuBar()->addMenu("File");
    MenuItems items(form, file);
    items.Add(f->OpenScan1, "OpenScan1", "Open Scan", [f] { f->OpenScan1Click(); });
    file->addSeparator();
    MenuItems priority(form, file->addMenu("Application Priority"));
    priority.Add(
        f->Normal1, "Normal1", "Normal", [f] { f->SetPriority(ProcessPriority::Normal); }, true,
        true);
    priority.Add(
        f->High1, "High1", "High", [f] { f->SetPriority(ProcessPriority::High); }, true);
    priority.Add(
        f->RealTime1, "RealTime1", "Real Time", [f] { f->SetPriority(ProcessPriority::RealTime); },
        true);
    file->addSeparator();
    items.Add(f->Exit1, "Exit1", "Exit", [f] { f->Exit1Click(); });
}

void TmsrMainMenus::AddGraphicsMenu(TmsrMainForm& form)
{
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
    f->PreSmooth1->setVisible(false);
    graphics->addSeparator();
    items.Add(
        f->SetGraphicsMode1, "SetGraphicsMode1", "Set Graphics Mode",
        [f] { f->SetGraphicsMode1Click(); }, true);
}

void TmsrMainMenus::AddInfoMenu(TmsrMainForm& form)
{
    TmsrMainForm* f = &form;
    QMenu* info = form.menuBar()->addMenu("Info");
    MenuItems items(form, info);
    items.Add(f->SystemOverview1, "SystemOverview1", "System Overview",
              [f] { f->ShowCompanion(f->m_windows.systemOverview); });
    MenuItems documents(form, info->addMenu("Documents"));
    documents.Add(f->License1, "License1", "License", [f] {
        f->OpenDocument("License.pdf", "License.txt", "License File Could Not Be Opened");
    });
    documents.Add(f->Disclaimer1, "Disclaimer1", "Disclaimer", [f] {
        f->OpenDocument("Disclaimer.pdf", "Disclaimer.txt", "Disclaimer File Could Not Be Opened");
    });
    documents.Add(f->ReadMe1, "ReadMe1", "Read Me",
                  [f] { f->OpenDocument(nullptr, "readme.txt", nullptr); });
    info->addSeparator();
    items.Add(f->OnlineInformation1, "OnlineInformation1", "Online Information",
              [f] { f->OpenWebPage(std::string(common::kMakerHomePage) + "download.html"); });
    items.Add(f->JoinHarbeltForum1, "JoinHarbeltForum1", "Join Harbelt Forum",
              [f] { f->OpenWebPage(std::string(common::kMakerHomePage) + "forum/"); });
    f->JoinHarbeltForum1->setVisible(false);
    items.Add(f->CheckforUpdates1, "CheckforUpdates1", "Check for Updates",
              [f] { f->CheckforUpdates1Click(); });
    items.Add(f->HarbeltHome1, "HarbeltHome1", "Harbelt Home",
              [f] { f->OpenWebPage(common::kMakerHomePage); });
    info->addSeparator();
    items.Add(f->About1, "About1", "About", [f] { f->ShowCompanion(f->m_windows.about); });
}

void TmsrMainMenus::Create(TmsrMainForm& form)
{
    AddFileMenu(form);
    AddGraphicsMenu(form);
    AddInfoMenu(form);
}

void TmsrMainMenus::ShowPriorityMarks(TmsrMainForm& form, ProcessPriority priority)
{
    form.Normal1->setChecked(priority == ProcessPriority::Normal);
    form.High1->setChecked(priority == ProcessPriority::High);
    form.RealTime1->setChecked(priority == ProcessPriority::RealTime);
}

} // namespace scanner
