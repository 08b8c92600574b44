/*
 * Builds the two-camera device dialog. Each camera's group holds a device, a size and an input
 * list, and camera 1's group also holds the deinterlace box. A user's pick in any list goes to the
 * host as camera number, list kind and item index, and the deinterlace box goes as its new state,
 * each through RunHandler. With no host set, nothing is passed on. The lists are filled from
 * outside through SetCameraLists, and OK only closes the window.
 */
#include "scanner/acquisition/windows/dcSetDevicesFormPM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "common/qt/WindowFlags.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"
#include "scanner/acquisition/windows/msrVideoWidgets.h"
#include "scanner/acquisition/windows/msrVideoWindowHosts.h"

namespace scanner {

namespace {

// The three labelled lists of one camera's group, from the top.
void AddCameraLists(QGroupBox* group, QComboBox*& device, const char* deviceName, QComboBox*& size,
                    const char* sizeName, QComboBox*& input, const char* inputName)
{
    // Label and list pairs repeat every 44 px: a 16 px label, the 22 px list under it, then 6 px
    // to the next label. The input list therefore ends at 146, inside the 160 px group.
    MakeLabel(group, "", "Video Device", QRect(12, 20, 180, 16));
    device = Place(new QComboBox(group), deviceName, QRect(12, 36, 150, 22));
    MakeLabel(group, "", "Resolution", QRect(12, 64, 180, 16));
    size = Place(new QComboBox(group), sizeName, QRect(12, 80, 150, 22));
    MakeLabel(group, "", "Video Input", QRect(12, 108, 180, 16));
    input = Place(new QComboBox(group), inputName, QRect(12, 124, 150, 22));
}

} // namespace

TdcSetDevicesForm::TdcSetDevicesForm(QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags)
{
    setObjectName("dcSetDevicesForm");
    setWindowTitle("Set Video Devices");
    setFixedSize(327, 391);

    // Camera 1's lists are ComboBox1, 2 and 5, and camera 2's are ComboBox3, 4 and 6. The input
    // lists take the last numbers even though they sit lowest.
    GroupBox1 = MakeGroup(this, " Camera 1 (Master) ", QRect(8, 8, 311, 160));
    AddCameraLists(GroupBox1, ComboBox1, "ComboBox1", ComboBox2, "ComboBox2", ComboBox5,
                   "ComboBox5");
    // The box sits to the right of the 150 px device list, which ends at 162, and level with it.
    CheckBox1 =
        Place(new QCheckBox("Deinterlace Video", GroupBox1), "CheckBox1", QRect(168, 38, 140, 20));
    // Camera 2's group starts 8 px below the end of the first one (8 + 160 + 8 = 176).
    GroupBox2 = MakeGroup(this, " Camera 2 ", QRect(8, 176, 311, 160));
    AddCameraLists(GroupBox2, ComboBox3, "ComboBox3", ComboBox4, "ComboBox4", ComboBox6,
                   "ComboBox6");
    // At x 126 the 75 px button is centred in the 327 px window.
    Button1 = MakeButton(this, "Button1", "OK", QRect(126, 352, 75, 25));

    // Makes one slot per list with its camera and list kind bound. QComboBox::activated carries
    // the item index and comes from the user's choice, even of the item already shown. An index
    // below 0 is passed over.
    const auto choice = [this](int camera, CameraList list) {
        return [this, camera, list](int index) {
            if (m_host != nullptr && index >= 0)
                RunHandler(
                    [this, camera, list, index] { m_host->CameraChoice(camera, list, index); });
        };
    };
    connect(ComboBox1, &QComboBox::activated, this, choice(1, CameraList::Device));
    connect(ComboBox2, &QComboBox::activated, this, choice(1, CameraList::Size));
    connect(ComboBox5, &QComboBox::activated, this, choice(1, CameraList::Input));
    connect(ComboBox3, &QComboBox::activated, this, choice(2, CameraList::Device));
    connect(ComboBox4, &QComboBox::activated, this, choice(2, CameraList::Size));
    connect(ComboBox6, &QComboBox::activated, this, choice(2, CameraList::Input));
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        if (m_host != nullptr)
            RunHandler([this, on] { m_host->DeinterlaceChanged(on); });
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    // Runs last, so every control already exists and is moved along when the title needs more
    // width.
    FitWidthToTitle(*this);
}

void TdcSetDevicesForm::SetCameraLists(int camera, const CameraLists& lists)
{
    const bool first = camera == 1;
    // A camera number of 1 fills ComboBox1, 2 and 5; any other number fills camera 2's lists.
    FillList(first ? *ComboBox1 : *ComboBox3, lists.devices, lists.device);
    FillList(first ? *ComboBox2 : *ComboBox4, lists.sizes, lists.size);
    FillList(first ? *ComboBox5 : *ComboBox6, lists.inputs, lists.input);
}

int TdcSetDevicesForm::Camera1Selection() const
{
    return ComboBox1->currentIndex();
}

} // namespace scanner
