#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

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
// up, and the box comes up while the progress display is still open.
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

// The picture beside an export keeps the texture as it is, at the JPEG coder's best.
constexpr int kTexturePictureQuality = 100;

// The model texture as the model file writer reads it; empty before a texture was loaded.
ModelTexturePixels ModelTexturePixelsOf(const std::vector<uint8_t>& buffer)
{
    const std::size_t full =
        static_cast<std::size_t>(kModelTextureBufferSize) * kModelTextureBufferSize * 3;
    if (buffer.size() < full)
        return {};
    return {buffer.data(), kModelTextureBufferSize, kModelTextureBufferSize};
}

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

ExportProgressDisplay* BuilderCore::ProgressDisplayOrFail()
{
    ExportProgressDisplay* display = m_screen->ProgressDisplay();
    if (display == nullptr)
        ExportFailed(kNoProgressWindowText);
    return display;
}

void BuilderCore::WriteModelFile(ExportProgressDisplay& display, const std::filesystem::path& file,
                                 bool withTexture)
{
    NotingMessageSink messages(m_screen->Messages());
    const ExportJob job{m_state.store, ModelTexturePixelsOf(m_state.TextureBuffer4), withTexture};
    const Status written = ExportFile(file, job, display, messages);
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

Status BuilderCore::WriteTexturePicture(const std::filesystem::path& jpegFile)
{
    const RgbPicture picture =
        UprightTexturePicture(m_state.TextureBuffer4, kModelTextureBufferSize);
    if (picture.width == 0)
        return Status::Fail("There is no model texture to write.");
    return m_screen->WriteJpegPicture(picture, jpegFile, kTexturePictureQuality);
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
        ExportProgressDisplay* display = ProgressDisplayOrFail();
        if (display == nullptr)
            return;
        WriteModelFile(*display, *chosen, withTexture);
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
        ExportProgressDisplay* display = ProgressDisplayOrFail();
        if (display == nullptr)
            return;
        // OBJ, VRML and COLLADA name a picture of the texture, written first beside them.
        const bool withTexture =
            TextureShown() && ExportWritesTexturePicture(ExtensionOfName(*chosen));
        if (withTexture) {
            std::filesystem::path picture = *chosen;
            picture.replace_extension(".jpg");
            if (const Status written = WriteTexturePicture(picture); !written.ok) {
                ExportFailed(written.message);
                return;
            }
        }
        WriteModelFile(*display, *chosen, withTexture);
    });
}

} // namespace builder
