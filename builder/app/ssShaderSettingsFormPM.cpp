/*
 * The "Rendering Settings" dialog, with two buttons whose clicks both run through Guarded, so an
 * exception reaches the host's HandleAppException. Button1 sets the ambient, diffuse and specular
 * colours in the shared view state to zero and asks the host to apply the material. Button2 asks
 * the host to choose and load a texture into the environment map slot.
 */
#include "builder/app/ssShaderSettingsFormPM.h"

#include <string>
#include <utility>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/app/BuilderHost.h"
#include "builder/commands/BuilderState.h"
#include "builder/core/ModelTextureBuffers.h"
#include "common/RunGuarded.h"
#include "common/qt/WindowFlags.h"

using namespace common;

namespace builder {

TssShaderSettingsForm::TssShaderSettingsForm(BuilderState& state, BuilderHost& host,
                                             QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags), m_state(state), m_host(host)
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

    // The guarding is done here; a direct call to Button1Click or Button2Click runs without it.
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
}

void TssShaderSettingsForm::Button1Click()
{
    GLViewState& gl = m_state.gl;
    // All four components are zero, alpha included.
    gl.MaterialAmbient = {0, 0, 0, 0};
    gl.MaterialDiffuse = {0, 0, 0, 0};
    gl.MaterialSpecular = {0, 0, 0, 0};
    // The state change reaches the view only through this call.
    m_host.ApplyMaterial();
}

// The result is discarded; the window does nothing more whether a texture was loaded or not.
void TssShaderSettingsForm::Button2Click()
{
    (void)m_host.ChooseAndLoadTexture(this, kEnvironmentMapSlot, QString(), {});
}

} // namespace builder
