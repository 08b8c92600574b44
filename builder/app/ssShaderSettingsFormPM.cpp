#include "builder/app/ssShaderSettingsFormPM.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/app/gtMainFormPM.h"
#include "builder/core/ModelTextureBuffers.h"
#include "common/MessageSink.h"
#include "common/qt/RunGuarded.h"

namespace {

// The extension from the last '.' of the file name, the dot included; empty without one.
QString ExtensionOf(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const auto dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

TssShaderSettingsForm::TssShaderSettingsForm(TgtMainForm* form, const BuilderServices& services)
    : QDialog(form, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_form(*form), m_services(services)
{
    setObjectName("ssShaderSettingsForm");
    setWindowTitle("Rendering Settings");

    GroupBox1 = new QGroupBox(" Lighting ", this);
    GroupBox1->setObjectName("GroupBox1");
    Button1 = new QPushButton("Button1", GroupBox1);
    Button1->setObjectName("Button1");
    (new QHBoxLayout(GroupBox1))->addWidget(Button1);
    Button2 = new QPushButton("Env Map", this);
    Button2->setObjectName("Button2");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(Button2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
}

void TssShaderSettingsForm::Button1Click()
{
    GLViewState& gl = m_form.gl;
    gl.MaterialAmbient = {0, 0, 0, 0};
    gl.MaterialDiffuse = {0, 0, 0, 0};
    gl.MaterialSpecular = {0, 0, 0, 0};
    m_form.ApplyMaterial();
}

void TssShaderSettingsForm::Button2Click()
{
    FileDialogSetup setup;
    setup.title = "Load Texture";
    setup.filter = "bmp Texture (*.bmp);;jpg Texture (*.jpg)";
    const std::optional<QString> chosen = m_services.dialogs->ChooseOpenFile(this, setup);
    if (!chosen)
        return;
    const QString extension = ExtensionOf(*chosen);
    const bool bitmap = extension == ".bmp" || extension == ".BMP";
    if (!bitmap && extension != ".jpg" && extension != ".JPG")
        return;
    try {
        // The load reports its own failures.
        (void)m_form.LoadTextureSlot(*chosen, kEnvironmentMapSlot, bitmap);
    } catch (const std::exception&) {
        m_services.messages->ShowMessage("Texture Loading Failed", MessageIcon::Error);
    }
}

template <class Work>
void TssShaderSettingsForm::Guarded(Work&& work)
{
    RunGuarded(std::forward<Work>(work), [this](const std::string& text) { m_form.HandleAppException(text); });
}
