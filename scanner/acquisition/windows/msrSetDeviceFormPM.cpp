/*
 * Builds the single camera's "Set Video Device" dialog: three lists, a deinterlace box and a video
 * button, each forwarding the user's action to the DeviceWindowHost, always as camera 1.
 * SetCameraLists fills the lists through FillList, which blocks their signals, so only the user's
 * picks reach the host. Every host call runs through RunHandler, so an exception from the host is
 * logged instead of leaving the Qt slot. With no host set, the controls change only themselves.
 */
#include "scanner/acquisition/windows/msrSetDeviceFormPM.h"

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

TmsrSetDeviceForm::TmsrSetDeviceForm(QWidget* parent)
    : QDialog(parent, common::kFixedToolWindowFlags)
{
    setObjectName("msrSetDeviceForm");
    setWindowTitle("Set Video Device");
    setFixedSize(327, 211);

    GroupBox1 = MakeGroup(this, " Select ", QRect(8, 8, 311, 160));
    MakeLabel(GroupBox1, "Label1", "Video Device", QRect(12, 20, 180, 16));
    ComboBox1 = Place(new QComboBox(GroupBox1), "ComboBox1", QRect(12, 36, 150, 22));
    // The placeholder shows while no item is selected, as after FillList with -1 or an
    // out-of-range index.
    ComboBox1->setPlaceholderText("Select Video Device");
    MakeLabel(GroupBox1, "Label2", "Resolution", QRect(12, 64, 180, 16));
    ComboBox2 = Place(new QComboBox(GroupBox1), "ComboBox2", QRect(12, 80, 150, 22));
    ComboBox2->setPlaceholderText("Resolution");
    MakeLabel(GroupBox1, "Label3", "Video Input", QRect(12, 108, 180, 16));
    ComboBox4 = Place(new QComboBox(GroupBox1), "ComboBox4", QRect(12, 124, 150, 22));
    ComboBox4->setPlaceholderText("Video Input");
    CheckBox1 =
        Place(new QCheckBox("Deinterlace Video", GroupBox1), "CheckBox1", QRect(168, 38, 140, 20));
    Button2 = MakeButton(GroupBox1, "Button2", "Video On", QRect(190, 122, 90, 25));
    Button1 = MakeButton(this, "Button1", "OK", QRect(126, 176, 75, 25));

    // Builds one slot per list; the camera number is always 1, and an index of -1 (no item) never
    // reaches the host.
    const auto choice = [this](CameraList list) {
        return [this, list](int index) {
            if (m_host != nullptr && index >= 0)
                RunHandler([this, list, index] { m_host->CameraChoice(1, list, index); });
        };
    };
    // activated fires on every user pick, including a re-pick of the item already shown, and never
    // on programmatic changes such as FillList.
    connect(ComboBox1, &QComboBox::activated, this, choice(CameraList::Device));
    connect(ComboBox2, &QComboBox::activated, this, choice(CameraList::Size));
    connect(ComboBox4, &QComboBox::activated, this, choice(CameraList::Input));
    // clicked rather than toggled, so only the user's click reaches the host and a programmatic
    // setChecked does not.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        if (m_host != nullptr)
            RunHandler([this, on] { m_host->DeinterlaceChanged(on); });
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (m_host != nullptr)
            RunHandler([this] { m_host->Camera1VideoButton(); });
    });
    // OK only closes; each choice has already gone to the host when it was made.
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    FitWidthToTitle(*this);
}

void TmsrSetDeviceForm::SetCameraLists(const CameraLists& lists)
{
    // ComboBox4, not a third number, holds the inputs; each list keeps its selection only if the
    // given index is in range.
    FillList(*ComboBox1, lists.devices, lists.device);
    FillList(*ComboBox2, lists.sizes, lists.size);
    FillList(*ComboBox4, lists.inputs, lists.input);
}

void TmsrSetDeviceForm::SetVideoCaption(const QString& caption)
{
    Button2->setText(caption);
}

bool TmsrSetDeviceForm::DeinterlaceChecked() const
{
    return CheckBox1->isChecked();
}

} // namespace scanner
