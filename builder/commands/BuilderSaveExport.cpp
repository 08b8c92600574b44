#include <exception>
#include <optional>
#include <string>

#include "builder/commands/BuilderCore.h"
#include "builder/core/clsExportDispatcherPM.h"

using namespace common;

namespace builder {

namespace {

// Passes boxes on and notes whether one came up: a writer that cannot create its file says so
// in a box of its own, and the user is not told a second time.
//
// The writers show those boxes through ExportContext::messages themselves rather than returning
// them: each writer has its own text and icon ("STL File Export Failed" as a warning, "OBJ MTL
// File Saving Failed" as an error, ...), the model file writer shows its box before it cleans
// up, and the progress window's ExportFile, which hands the sink on, keeps its form.
class NotingMessageSink final : public MessageSink {
public:
    explicit NotingMessageSink(MessageSink& boxes) : m_boxes(boxes) {}

    void ShowMessage(const std::string& text, MessageIcon icon) override
    {
        m_shown = true;
        m_boxes.ShowMessage(text, icon);
    }
    MessageAnswer AskYesNo(const std::string& text) override { return m_boxes.AskYesNo(text); }
    MessageAnswer AskYesNoCancel(const std::string& text) override
    {
        return m_boxes.AskYesNoCancel(text);
    }

    bool Shown() const { return m_shown; }

private:
    MessageSink& m_boxes;
    bool m_shown = false;
};

// The extension as the export dialog's choice is compared: from the last '.' of the file name,
// the dot included; empty without one (a name that is all extension, ".obj", keeps it).
std::string ExtensionOfName(const std::filesystem::path& file)
{
    const std::string name = file.filename().string();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

SaveDialogRequest SaveModelDialog(const std::string& dataRoot)
{
    SaveDialogRequest request;
    request.title = "Save Model";
    request.types = {"Pelmora (*.kmf)"};
    request.folder = dataRoot + "models/";
    return request;
}

SaveDialogRequest ExportModelDialog(const std::string& dataRoot)
{
    SaveDialogRequest request;
    request.title = "Export Model";
    for (const ExportFormat& format : ExportDialogFormats())
        request.types.push_back(ExportFilterLabel(format));
    request.folder = dataRoot + "models/";
    return request;
}

constexpr const char* kNoProgressWindowText = "The progress window is missing.";

} // namespace

bool BuilderCore::TextureShown() const
{
    return m_state.ModelTextureLoaded && !m_state.view.textureHidden;
}

void BuilderCore::ExportFailed(const std::string& reason)
{
    MarkModelSaved(false);
    ShowFailure("Export Failed", reason);
}

template <class Write> void BuilderCore::WriteChosenFile(Write&& write)
{
    // The dialog's area of the view is painted again before the work holds the window up.
    m_screen->RepaintView();
    try {
        write();
    } catch (const std::exception& e) {
        ExportFailed(e.what());
    }
}

bool BuilderCore::ProgressWindowMissing()
{
    if (m_screen->HasProgressWindow())
        return false;
    ExportFailed(kNoProgressWindowText);
    return true;
}

void BuilderCore::WriteModelFile(const std::filesystem::path& file, bool withTexture)
{
    NotingMessageSink messages(m_screen->Messages());
    const ExportJob job{m_state.store, m_screen->ModelTexture(), withTexture};
    const Status written = m_screen->WriteThroughProgress(file, job, messages);
    MarkModelSaved(written.ok);
    if (written.ok) {
        // No text of an earlier failure stays up.
        m_screen->ShowPanelText(1, " ");
        m_screen->ShowPanelText(2, " ");
    } else if (messages.Shown()) {
        m_screen->ShowPanelText(1, " " + written.message);
    } else {
        ExportFailed(written.message);
    }
}

void BuilderCore::SaveModel()
{
    const std::optional<std::filesystem::path> chosen =
        m_screen->ChooseSaveFile(SaveModelDialog(m_state.DataRoot));
    if (!chosen)
        return;
    const bool withTexture = TextureShown();
    WriteChosenFile([&] {
        if (withTexture)
            m_state.store.texture.TextureMode = m_state.view.Decal() ? 1 : 2;
        if (ProgressWindowMissing())
            return;
        WriteModelFile(*chosen, withTexture);
    });
}

void BuilderCore::ExportModel()
{
    if (!m_state.ModelLoaded) {
        m_screen->ShowPanelText(2, "Nothing To Export");
        return;
    }
    const std::optional<std::filesystem::path> chosen =
        m_screen->ChooseSaveFile(ExportModelDialog(m_state.DataRoot));
    if (!chosen)
        return;
    WriteChosenFile([&] {
        if (ProgressWindowMissing())
            return;
        // OBJ, VRML and COLLADA name a picture of the texture, written first beside them.
        const bool withTexture =
            TextureShown() && ExportWritesTexturePicture(ExtensionOfName(*chosen));
        if (withTexture) {
            std::filesystem::path picture = *chosen;
            picture.replace_extension(".jpg");
            if (const Status written = m_screen->WriteTexturePicture(picture); !written.ok) {
                ExportFailed(written.message);
                return;
            }
        }
        WriteModelFile(*chosen, withTexture);
    });
}

} // namespace builder
