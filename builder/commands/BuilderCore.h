#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "builder/commands/BuilderState.h"
#include "builder/core/ModelTextureBuffers.h"
#include "builder/core/clsExportDispatcherPM.h"
#include "common/MessageSink.h"
#include "common/Status.h"

namespace builder {

// A save dialog as the core sets it up. `types` are the dialog's types in their order ("STL
// (*.stl)"), the first chosen at the start. The type the user chooses decides the extension of
// the name: choosing one puts its extension on the typed name, and a name given without one gets
// it, so the file's extension names the format the user chose.
struct SaveDialogRequest {
    std::string title;
    std::vector<std::string> types;
    std::string folder; // where the dialog starts
};

// What the builder's core shows and asks on the screen while its commands run: the status bar
// and the splash, the boxes (through Messages()), the view, the tool windows, the signals other
// windows listen to, and for saving and exporting the save dialogs, the progress window and the
// JPEG coder. The main window implements it over its windows; a core without one shows nothing
// and answers every question No (or Cancel).
class BuilderScreen {
public:
    virtual common::MessageSink& Messages() = 0;
    // Shows `text` in status panel `panel` (0, 1 or 2) at once.
    virtual void ShowPanelText(int panel, const std::string& text) = 0;
    // The start-up text of the splash window (ignored once start-up is over).
    virtual void ShowSplashText(const std::string& text) = 0;
    // While held, the view's repaint timer stands still, so no tick paints or takes a pick: a
    // road replaces the model the view draws. Let go, the ticks paint what the road left (the
    // new model, or the logo scene).
    virtual void HoldRepaints(bool held) = 0;
    // Paints the view at once.
    virtual void RepaintView() = 0;
    // Closes the windows whose content belongs to the model that is going.
    virtual void CloseToolWindows() = 0;
    // The view's rotation, zoom and pan back to their start.
    virtual void ResetView() = 0;
    // The model the tool windows' undo steps were made on is gone.
    virtual void ForgetModelUndo() = 0;
    // Builds the active draw path again at the next paint.
    virtual void RefreshDrawData() = 0;
    // Lets the draw data go before the model it points at changes.
    virtual void ReleaseDrawData() = 0;
    // Applies the render mode chosen in Rendering Preferences.
    virtual void ApplyRenderMode() = 0;
    // Sends the model's surface colours (its specular level) to the view.
    virtual void ApplySurfaceSpecular() = 0;
    // Takes over the texture a model file brought (see TgtModelTexture::ApplyModelTexture).
    virtual common::Result<bool> ApplyModelTexture() = 0;
    // A rebuild after smoothing or adjustments reached `percent` (0 .. 100) of its work.
    virtual void ShowRebuildProgress(int percent) = 0;
    // Lets the events that waited during a long step run.
    virtual void PumpEvents() = 0;
    // The save dialog set up as `request`: the chosen file (the dialog asked before replacing
    // one), nothing when the user cancelled.
    virtual std::optional<std::filesystem::path>
    ChooseSaveFile(const SaveDialogRequest& request) = 0;
    // The progress window saves and exports run on (see ExportProgressDisplay); null when there
    // is none.
    virtual ExportProgressDisplay* ProgressDisplay() = 0;
    // Writes `picture` as a JPEG picture of `quality` (0 .. 100) named `jpegFile`, replacing the
    // file whole. Fails, naming the file and the reason, when it cannot be written.
    virtual common::Status WriteJpegPicture(const RgbPicture& picture,
                                            const std::filesystem::path& jpegFile, int quality) = 0;

protected:
    ~BuilderScreen() = default;
};

// The builder without its windows: the shared state (the model, its measures, the view's
// settings and choices) and the commands that open a raw scan or a model file, rebuild the model
// after the tool windows changed it, close it, and keep the record of whether a file holds its
// edits. The roads themselves are the plain functions of builder/core (BuildModelFromScanFile,
// BuildModelFromModelFile); the core adds what comes before and after them. File names are the
// commands' arguments.
class BuilderCore {
public:
    BuilderCore();
    BuilderCore(const BuilderCore&) = delete;
    BuilderCore& operator=(const BuilderCore&) = delete;

    // The program's side; until it comes (and after Detach) nothing is shown and every question
    // is answered No (Cancel where there is one).
    void Attach(BuilderScreen& screen);
    void Detach();

    BuilderState& State() { return m_state; }
    const BuilderState& State() const { return m_state; }

    // The one record of whether a file holds the model's edits. Every change a save or an export
    // would write marks it edited. A build starts edited, since no model file holds it yet; a
    // model opened from its model file starts saved.
    void MarkModelEdited();
    // A save or export finished: `written` tells whether the file holds the model now.
    void MarkModelSaved(bool written);
    bool ModelSaved() const { return m_modelSaved; }
    // A model is shown whose edits no file holds yet.
    bool UnsavedModel() const;
    // Before a command closes or replaces the model: an unsaved model asks "Save Model?". Yes
    // saves (SaveModel) and stops the command, No lets it go on, Cancel stops it. True
    // when the command may go on.
    bool MayLetModelGo();

    // Builds the model of the raw scan `scanFile` and shows it; the view's repaints are held
    // while the road runs and let go however it ends. A failure shows its reason in status panel
    // 2 and kScanBuildFailedText in a box, and leaves the logo scene; a file cut short shows the
    // model and says so.
    void BuildFromScan(const std::filesystem::path& scanFile);
    // Opens the model file `modelFile` with its texture, the view's repaints held as for a
    // build. A failure shows its reason and "3D Model Building of KMF File Failed"; a refused
    // file leaves the logo scene.
    void OpenModelFile(const std::filesystem::path& modelFile);
    // The rebuilds the Smooth Surfaces and Adjustments windows ask for once they have put new
    // values into the grid. The adjustments rebuild patches the open areas when AdjustPatchData
    // is set and takes the patch out otherwise. Neither holds the view's repaints or touches the
    // saved mark. A failure shows its reason in status panel 2 and "Smoothing Model Data Failed" or
    // "Model Data Adjustments Failed" in a box.
    void RebuildAfterSmoothing();
    void RebuildAfterAdjustments();
    // File > Close Model: the logo scene again, the model's data freed. Asks first about an
    // unsaved model. True when the model was closed.
    bool CloseModel();

    // File > Save Model: the "Save Model" dialog for a ".kmf" file in the models folder, then
    // the model file written through the progress window, with the texture when it is shown (in
    // the mode the Texture menu shows). The saved mark tells whether the file was written. A
    // cancelled dialog writes nothing and leaves the mark as it was.
    void SaveModel();
    // File > Export Model: without a model, "Nothing To Export" in status panel 2. Otherwise the
    // "Export Model" dialog with the export table's types; the format follows the chosen file's
    // extension. OBJ, VRML and COLLADA get the texture, when shown, as a JPEG picture beside
    // them, written first.
    void ExportModel();

    // The view box round the model, the isolation limits and the draw data (full scans only).
    void PrepareDisplayData();
    // The isolation limits back to their defaults around the current model.
    void ResetIsolationLimits();
    // Frees the delete list, the grids and the model.
    void FreeModelData();
    // The model's undo steps go with it.
    void ClearEditUndoState();
    // The tool windows of the model close, with a status text saying so.
    void CloseToolWindows();
    // `reason` in status panel 2, `boxText` in a box.
    void ShowFailure(const char* boxText, const std::string& reason);

private:
    // The chosen file is written once the dialog is gone: `write` runs, and any exception it
    // throws ends the command as an "Export Failed".
    template <class Write> void WriteChosenFile(Write&& write);
    // Writes `file` on the progress display and sets the saved mark. A failure the writer has
    // already shown in a box of its own goes to status panel 1; any other (a full disc) gets the
    // "Export Failed" box with its reason.
    void WriteModelFile(ExportProgressDisplay& display, const std::filesystem::path& file,
                        bool withTexture);
    // The screen's progress display. Without it nothing can be written: "Export Failed" says so,
    // and null.
    ExportProgressDisplay* ProgressDisplayOrFail();
    // Writes the model texture, upright, as the JPEG picture `jpegFile` that OBJ, VRML and
    // COLLADA exports name. Fails without a texture or when the picture cannot be written.
    common::Status WriteTexturePicture(const std::filesystem::path& jpegFile);
    void ExportFailed(const std::string& reason);
    // A model texture is loaded and not hidden.
    bool TextureShown() const;

    void RoadStatus(const char* splashText, const char* statusText);
    void ShowRebuiltModel();
    // The model of a full scan or model file is on screen.
    void ShowBuiltModel();
    void ScanBuildFailed(const std::string& reason);
    void ModelFileBuildFailed(const std::string& reason);

    BuilderState m_state;
    bool m_modelSaved = false;
    BuilderScreen* m_screen;
};

// What becomes of a model with edits no file holds yet, before it is closed or replaced.
enum class UnsavedModelChoice { LetGo, Keep, SaveFirst };

// Asks "Save Model?" (Yes, No, Cancel): Yes saves first, No lets the model go, Cancel keeps it.
UnsavedModelChoice AskToSaveModel(common::MessageSink& messages);

} // namespace builder
