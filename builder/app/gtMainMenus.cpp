// The main window's menu bar and the view's pop-up menu.
#include "builder/app/gtMainFormPM.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <string>

#include "builder/app/afAdjustmentsFormPM.h"
#include "builder/app/ctvCutTroughViewFormPM.h"
#include "builder/app/dmDistanceMeasurementFormPM.h"
#include "builder/app/dpDisplayPreferencesFormPM.h"
#include "builder/app/dsDeleteSurfacesFormPM.h"
#include "builder/app/eoExportOptionsFormPM.h"
#include "builder/app/gtAutoRotateSettingFormPM.h"
#include "builder/app/gtColorSettingsFormPM.h"
#include "builder/app/gtGraphicsCaptureFormPM.h"
#include "builder/app/mmModelMetricsFormPM.h"
#include "builder/app/mrsModelRenderSettingsFormPM.h"
#include "builder/app/msrSystemOverviewFormPM.h"
#include "builder/app/smsSoftenModelSurfacesFormPM.h"
#include "builder/app/ssShaderSettingsFormPM.h"
#include "builder/app/stsSmoothTriangleSurfaceFormPM.h"
#include "builder/app/taTextureAdjustmentFormPM.h"
#include "builder/core/stnSmoothTriangleNormalsPM.h"
#include "common/MakerInfo.h"
#include "common/qt/GuardedMenuItems.h"
#include "shared/PriorityMenu.h"
#include "shared/msrAboutFormPM.h"

namespace builder {

using MenuItems = common::GuardedMenuItems<TgtMainForm>;

// Each Add stores the new QAction in the member it is given, names it, labels it and wires the
// handler. `f` stands for this in the lambdas.
void TgtMainForm::AddFileMenu()
{
    TgtMainForm* f = this;
    QMenu* file = menuBar()->addMenu("File");
    MenuItems items(*this, file);
    items.Add(f->OpenScan1, "OpenScan1", "Open Scan", [f] { f->OpenScanDialog(); });
    items.Add(f->OpenModel1, "OpenModel1", "Open Model", [f] { f->OpenModelDialog(); });
    file->addSeparator();
    // With no model loaded, Save Model writes nothing and only says so in status panel 2.
    items.Add(f->SaveModel1, "SaveModel1", "Save Model", [f] {
        if (f->state.ModelLoaded)
            f->SaveModel();
        else
            f->SetPanel(2, "Nothing To Save");
    });
    items.Add(f->ExportModel1, "ExportModel1", "Export Model", [f] { f->ExportModel1Click(); });
    // The item is hidden, but its handler still needs a model and the window; exec() runs that
    // window modally.
    items.Add(f->ExportOptions1, "ExportOptions1", "Export Options", [f] {
        if (f->state.ModelLoaded && f->m_windows.exportOptions != nullptr)
            f->m_windows.exportOptions->exec();
    });
    f->ExportOptions1->setVisible(false);
    file->addSeparator();
    // Graphics Capture needs both a model and the view's context; ViewCommandAllowed reports a
    // missing view in panel 2.
    items.Add(f->GraphicsCapture1, "GraphicsCapture1", "Graphics Capture", [f] {
        if (f->state.ModelLoaded && f->ViewCommandAllowed())
            f->ShowWindow(static_cast<QWidget*>(f->m_windows.graphicsCapture));
    });
    // The priority submenu fills Normal1, High1 and RealTime1; each choice goes to SetPriority.
    shared::AddPriorityMenu(*this, file, f->Normal1, f->High1, f->RealTime1,
                            [f](ProcessPriority priority) { f->SetPriority(priority); });
    file->addSeparator();
    items.Add(f->CloseModel1, "CloseModel1", "Close Model", [f] { f->CloseModel(); });
    items.Add(f->Exit1, "Exit1", "Exit", [f] { f->Exit1Click(); });
}

// Adjustments and Smooth Surfaces are refused with no model, while the Delete Surfaces tool is
// open, or when the model came from a model file (ModelFromKmf).
void TgtMainForm::AddEditMenu()
{
    TgtMainForm* f = this;
    MenuItems items(*this, menuBar()->addMenu("Edit"));
    items.Add(
        f->PreSmooth1, "PreSmooth1", "Pre Smooth", [] {}, true, true);
    f->PreSmooth1->setVisible(false);
    items.Add(f->Adjustments1, "Adjustments1", "Adjustments", [f] {
        if (!f->state.ModelLoaded || f->state.DeleteToolOpen || f->state.ModelFromKmf)
            return;
        f->OpenTool(f->state.AdjustToolOpen, f->m_windows.adjustments);
    });
    items.Add(f->SmoothSurfaces1, "SmoothSurfaces1", "Smooth Surfaces", [f] {
        if (!f->state.ModelLoaded || f->state.DeleteToolOpen || f->state.ModelFromKmf)
            return;
        // The Smooth Surfaces bar is reset before the window shows, so an earlier run's progress
        // is not seen.
        if (f->m_windows.smoothSurfaces != nullptr)
            ShowBarAtStart(*f->m_windows.smoothSurfaces->ProgressBar1);
        f->OpenTool(f->state.SmoothToolOpen, f->m_windows.smoothSurfaces);
    });
    // Delete Surfaces is refused while any other edit tool or distance mode is on, or without the
    // view's context. Its hint goes to panel 1, and BrushProgress(0) starts the window's bar at
    // zero before the window opens.
    items.Add(f->DeleteSurfaces1, "DeleteSurfaces1", "Delete Surfaces", [f] {
        if (!f->state.ModelLoaded || f->state.AdjustToolOpen || f->state.DistanceMode ||
            f->state.SoftenToolOpen || f->state.SmoothToolOpen || !f->ViewCommandAllowed())
            return;
        f->SetPanel(1, " Press Ctrl and Left Mouse Drag over surface to Delete");
        emit f->BrushProgress(0);
        f->OpenTool(f->state.DeleteToolOpen, f->m_windows.deleteSurfaces);
    });
}

// `window` is read through m_windows when the item is triggered, not when the menu is built. This
// way companion windows set by SetCompanionWindows after CreateMenus are still found.
template <class Window>
std::function<void()> TgtMainForm::ShowsWindow(Window* BuilderWindows::*window)
{
    return [this, window] { ShowWindow(static_cast<QWidget*>(m_windows.*window)); };
}

void TgtMainForm::AddViewMenu()
{
    TgtMainForm* f = this;
    QMenu* view = menuBar()->addMenu("View");
    MenuItems render(*this, view->addMenu("Render"));
    // Each item turns its choice over in the state; the marks (the pop-up's Surface and Wire
    // too) show the choices.
    render.Add(
        f->Surface1, "Surface1", "Surface", [f] { f->ToggleViewChoice(&ViewChoices::surface); },
        true, true);
    render.Add(
        f->Wire1, "Wire1", "Wire", [f] { f->ToggleViewChoice(&ViewChoices::wire); }, true);
    render.Add(
        f->Points1, "Points1", "Points", [f] { f->ToggleViewChoice(&ViewChoices::points); }, true);
    render.Add(
        f->Quads1, "Quads1", "Quads", [f] { f->ToggleViewChoice(&ViewChoices::quads); }, true);
    render.Add(f->Settings2, "Settings2", "Settings", ShowsWindow(&BuilderWindows::renderSettings));
    MenuItems items(*this, view);
    items.Add(f->RenderingPreferences1, "RenderingPreferences1", "Rendering Preferences", [f] {
        // Rendering Preferences does nothing while LogoMode is set.
        if (!f->state.LogoMode)
            f->ShowWindow(static_cast<QWidget*>(f->m_windows.displayPreferences));
    });
    items.Add(f->RenderingSettings1, "RenderingSettings1", "Rendering Settings",
              ShowsWindow(&BuilderWindows::shaderSettings));
    f->RenderingSettings1->setVisible(false);
    items.Add(f->Reset1, "Reset1", "Reset View", [f] { f->ResetView(); });
    items.Add(
        f->AutoRotateModel1, "AutoRotateModel1", "Auto Rotate Model",
        [f] { f->ToggleAutoRotate(); }, true);
    items.Add(f->AutoRotateSettings1, "AutoRotateSettings1", "Settings",
              ShowsWindow(&BuilderWindows::autoRotateSettings));
    items.Add(f->ModelMetrics1, "ModelMetrics1", "Model Metrics", [f] {
        if (f->state.ModelLoaded)
            f->ShowWindow(static_cast<QWidget*>(f->m_windows.modelMetrics));
    });
    // Distance is refused during the delete tool or without the view; its first-point hint goes to
    // panel 1 before the tool opens.
    items.Add(f->Distance1, "Distance1", "Distance", [f] {
        if (!f->state.ModelLoaded || f->state.DeleteToolOpen || !f->ViewCommandAllowed())
            return;
        f->SetPanel(1, " Press cntrl and Left Mouse to Select First Point");
        f->OpenTool(f->state.DistanceMode, f->m_windows.distanceMeasurement);
    });
    items.Add(f->CutThroughView1, "CutThroughView1", "Cut Through View", [f] {
        if (f->state.ModelLoaded)
            f->ShowWindow(static_cast<QWidget*>(f->m_windows.cutThroughView));
    });
    items.Add(
        f->HideRotateGuide1, "HideRotateGuide1", "Hide Rotate Guide",
        [f] { f->ToggleRotateGuide(); }, true);
}

void TgtMainForm::AddTextureMenu(QMenu* appearance)
{
    TgtMainForm* f = this;
    MenuItems texture(*this, appearance->addMenu("Texture"));
    // The handler passes the opposite of the state's textureHidden, so each click flips it; the
    // pop-up's Hide Texture does the same.
    texture.Add(
        f->NoTexture1, "NoTexture1", "Hide Texture",
        [f] { f->HideTextureClick(!f->state.view.textureHidden); }, true, true);
    texture.Add(
        f->Decal1, "Decal1", "Decal", [f] { f->TextureModeClick(true); }, true);
    texture.Add(
        f->Modulate1, "Modulate1", "Modulate", [f] { f->TextureModeClick(false); }, true);
    // Texture Settings needs a loaded model that has its texture.
    texture.Add(f->Settings1, "Settings1", "Settings", [f] {
        if (!f->state.ModelLoaded || !f->state.ModelTextureLoaded)
            return;
        f->OpenTool(f->state.TextureToolOpen, f->m_windows.textureAdjustment);
    });
}

void TgtMainForm::AddAppearanceMenu()
{
    TgtMainForm* f = this;
    QMenu* appearance = menuBar()->addMenu("Appearence");
    MenuItems items(*this, appearance);
    items.Add(
        f->Gloss1, "Gloss1", "Add Gloss", [f] { f->ToggleGloss(); }, true);
    // Soften Surface rebuilds the normal grid from the current normals before the tool opens: the
    // old grid is freed, then a new one is allocated, initialised and filled. Gloss is switched
    // off first when it is on.
    items.Add(f->Soften1, "Soften1", "Soften Surface", [f] {
        if (!f->state.ModelLoaded || f->state.DeleteToolOpen)
            return;
        FreeNormalGrid(f->state.store);
        AllocNormalGrid(f->state.store);
        InitNormalGrid(f->state.store);
        NormalsToGrid(f->state.store);
        if (f->state.gl.GlossEnabled)
            f->ToggleGloss();
        if (f->m_windows.softenSurfaces != nullptr)
            ShowBarAtStart(*f->m_windows.softenSurfaces->ProgressBar1);
        f->OpenTool(f->state.SoftenToolOpen, f->m_windows.softenSurfaces);
    });
    items.Add(f->Color1, "Color1", "Color", ShowsWindow(&BuilderWindows::colorSettings));
    // Called here so that the Texture submenu sits between Color and Load Texture.
    AddTextureMenu(appearance);
    items.Add(f->LoadTexture1, "LoadTexture1", "Load Texture", [f] { f->LoadTexture1Click(); });
}

void TgtMainForm::AddInfoMenu()
{
    TgtMainForm* f = this;
    QMenu* info = menuBar()->addMenu("Info");
    MenuItems items(*this, info);
    items.Add(f->SystemOverview1, "SystemOverview1", "System Overview",
              ShowsWindow(&BuilderWindows::systemOverview));
    MenuItems documents(*this, info->addMenu("Documents"));
    documents.Add(f->Disclaimer1, "Disclaimer1", "Disclaimer", [f] {
        f->OpenDocument("Disclaimer.pdf", "Disclaimer.txt", "Disclaimer File Could Not Be Opened");
    });
    documents.Add(f->License1, "License1", "License", [f] {
        f->OpenDocument("License.pdf", "License.txt", "License File Could Not Be Opened");
    });
    // Read Me names only a text file, with no PDF and no failure text.
    documents.Add(f->ReadMe1, "ReadMe1", "Read Me",
                  [f] { f->OpenDocument(nullptr, "readme.txt", nullptr); });
    // Each web item appends its page to the maker's home page address.
    items.Add(f->OnlineInformation1, "OnlineInformation1", "Online Information",
              [f] { f->OpenWebPage(std::string(common::kMakerHomePage) + "download.html"); });
    items.Add(f->JoinForum1, "JoinForum1", "Join Forum",
              [f] { f->OpenWebPage(std::string(common::kMakerHomePage) + "forum/"); });
    f->JoinForum1->setVisible(false);
    items.Add(f->CheckforUpdates1, "CheckforUpdates1", "Check for Updates",
              [f] { f->StartRenovex(); });
    items.Add(f->HarbeltHome1, "HarbeltHome1", "Harbelt Home",
              [f] { f->OpenWebPage(common::kMakerHomePage); });
    items.Add(f->About1, "About1", "About", ShowsWindow(&BuilderWindows::about));
}

void TgtMainForm::AddViewPopup()
{
    TgtMainForm* f = this;
    // The pop-up is parented to the window, so the window owns it. It is not on the menu bar;
    // ShowViewPopup shows it.
    f->PopupMenu1 = new QMenu(this);
    f->PopupMenu1->setObjectName("PopupMenu1");
    MenuItems items(*this, f->PopupMenu1);
    items.Add(f->ResetView1, "ResetView1", "Reset View", [f] { f->ResetView(); });
    items.Add(
        f->AutoRotate1, "AutoRotate1", "Auto Rotate", [f] { f->ToggleAutoRotate(); }, true);
    items.Add(
        f->Surface2, "Surface2", "Surface", [f] { f->ToggleViewChoice(&ViewChoices::surface); },
        true, true);
    items.Add(
        f->Wire2, "Wire2", "Wire", [f] { f->ToggleViewChoice(&ViewChoices::wire); }, true);
    items.Add(
        f->HideRotateGuide2, "HideRotateGuide2", "Hide Rotate Guide",
        [f] { f->ToggleRotateGuide(); }, true);
    items.Add(
        f->AddGloss1, "AddGloss1", "Add Gloss", [f] { f->ToggleGloss(); }, true);
    items.Add(f->Color2, "Color2", "Color", ShowsWindow(&BuilderWindows::colorSettings));
    items.Add(
        f->HideTexture1, "HideTexture1", "Hide Texture",
        [f] { f->HideTextureClick(!f->state.view.textureHidden); }, true, true);
    // Triggering Settings1 runs the menu bar item's handler, so the pop-up gets the same model and
    // texture checks.
    items.Add(f->TextureSettings1, "TextureSettings1", "Texture Settings",
              [f] { f->Settings1->trigger(); });
}

// The call order sets the menu bar's order from left to right; the pop-up comes last because it is
// not on the bar.
void TgtMainForm::CreateMenus()
{
    AddFileMenu();
    AddEditMenu();
    AddViewMenu();
    AddAppearanceMenu();
    AddInfoMenu();
    AddViewPopup();
}

// Exactly one of the three priority items carries the mark: the one for `priority`.
void TgtMainForm::ShowPriorityMarks(ProcessPriority priority)
{
    shared::ShowPriorityMarks(Normal1, High1, RealTime1, priority);
}

} // namespace builder
