/*
 * Builds the video capture tool panel and switches it between a single-camera and a dual-camera
 * layout. The constructor places every control once; ApplyLayout(false) then hides, moves and
 * resizes them into the single-camera form, and ApplyLayout(true) does the same for two cameras.
 * Each button is tied to a CapturePanelHost member through Connect, which calls it only while a
 * host is set. The controls buttons also pass whether the advanced set is wanted.
 */
#include "scanner/acquisition/windows/dcVideoCapturePanelFormPM.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>

#include "common/qt/WindowFlags.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"
#include "scanner/acquisition/windows/msrVideoWidgets.h"
#include "scanner/acquisition/windows/msrVideoWindowHosts.h"

namespace scanner {

namespace {

// Groups leave 4 px on each side of the 122 px panel (4 + 114 + 4), and buttons leave 8 px on each
// side inside their group (8 + 98 + 8).
constexpr int kPanelWidth = 122;
constexpr int kGroupLeft = 4;
constexpr int kGroupWidth = 114;
constexpr int kButtonLeft = 8;
constexpr int kButtonWidth = 98;
constexpr int kButtonHeight = 25;

// Button tops in a group step by 30 (20, 50, 80), leaving 5 px between 25 px buttons.
QRect ButtonAt(int top)
{
    return QRect(kButtonLeft, top, kButtonWidth, kButtonHeight);
}

void SetTop(QWidget* widget, int top)
{
    widget->move(widget->x(), top);
}

// Keeps the left edge and width, so a group only moves vertically and changes height.
void SetTopAndHeight(QWidget* widget, int top, int height)
{
    widget->setGeometry(widget->x(), top, widget->width(), height);
}

} // namespace

TdcVideoCapturePanelForm::TdcVideoCapturePanelForm(QWidget* parent)
    : QDialog(parent, common::kToolPanelFlags)
{
    setObjectName("dcVideoCapturePanelForm");
    setWindowTitle("Video Capture Panel");
    setFixedSize(kPanelWidth, 510);

    GroupBox1 = MakeGroup(this, "Options ", QRect(kGroupLeft, 4, kGroupWidth, 120));
    Button3 = MakeButton(GroupBox1, "Button3", "Dual Camera", ButtonAt(20));
    Button1 = MakeButton(GroupBox1, "Button1", "Set Device", ButtonAt(50));
    Button2 = MakeButton(GroupBox1, "Button2", "Fold Video", ButtonAt(80));
    // The hide boxes take Button2's place at 80 and the row under it. Only the dual layout shows
    // them, and it hides Button2.
    CheckBox1 = Place(new QCheckBox("Hide Video 1", GroupBox1), "CheckBox1",
                      QRect(kButtonLeft, 80, kButtonWidth, 18));
    CheckBox2 = Place(new QCheckBox("Hide Video 2", GroupBox1), "CheckBox2",
                      QRect(kButtonLeft, 100, kButtonWidth, 18));

    GroupBox2 = MakeGroup(this, " Camera 1 ", QRect(kGroupLeft, 128, kGroupWidth, 195));
    Button4 = MakeButton(GroupBox2, "Button4", "Video On", ButtonAt(20));
    Button5 = MakeButton(GroupBox2, "Button5", "Std. Controls", ButtonAt(50));
    Button6 = MakeButton(GroupBox2, "Button6", "Adv. Controls", ButtonAt(80));
    Bevel1 = MakeBevel(GroupBox2, "Bevel1", QRect(kButtonLeft, 111, kButtonWidth, 4));
    Button7 = MakeButton(GroupBox2, "Button7", "Set File Name", ButtonAt(122));
    Button8 = MakeButton(GroupBox2, "Button8", "Record", ButtonAt(152));
    Bevel2 = MakeBevel(GroupBox2, "Bevel2", QRect(kButtonLeft, 183, kButtonWidth, 4));

    // Camera 2's group is placed at its dual-layout spot, below camera 1's shortened group. The
    // single layout hides it.
    GroupBox3 = MakeGroup(this, " Camera 2 ", QRect(kGroupLeft, 270, kGroupWidth, 130));
    Button9 = MakeButton(GroupBox3, "Button9", "Video On", ButtonAt(20));
    Button10 = MakeButton(GroupBox3, "Button10", "Std. Controls", ButtonAt(50));
    Button11 = MakeButton(GroupBox3, "Button11", "Adv. Controls", ButtonAt(80));
    Bevel3 = MakeBevel(GroupBox3, "Bevel3", QRect(kButtonLeft, 111, kButtonWidth, 4));

    Connect(Button3, &CapturePanelHost::DualCameraButton);
    Connect(Button1, &CapturePanelHost::SetDeviceButton);
    Connect(Button2, &CapturePanelHost::FoldButton);
    Connect(Button4, &CapturePanelHost::Camera1Button);
    // Both controls buttons of a camera go to one host member, told apart by the bound flag: false
    // for standard, true for advanced.
    Connect(Button5, &CapturePanelHost::Camera1ControlsButton, false);
    Connect(Button6, &CapturePanelHost::Camera1ControlsButton, true);
    Connect(Button7, &CapturePanelHost::SetFileNameButton);
    Connect(Button8, &CapturePanelHost::RecordButton);
    Connect(Button9, &CapturePanelHost::Camera2Button);
    Connect(Button10, &CapturePanelHost::Camera2ControlsButton, false);
    Connect(Button11, &CapturePanelHost::Camera2ControlsButton, true);

    // The panel starts in the single-camera layout.
    ApplyLayout(false);
    // Runs after the layout is applied, so the controls move from their single-camera places. The
    // width it sets holds for both layouts, since ApplyLayout sets only heights.
    FitWidthToTitle(*this);
}

void TdcVideoCapturePanelForm::Connect(QPushButton* button, void (CapturePanelHost::*handler)())
{
    // With no host set, a click does nothing.
    connect(button, &QPushButton::clicked, this, [this, handler] {
        if (m_host != nullptr)
            RunHandler([this, handler] { (m_host->*handler)(); });
    });
}

void TdcVideoCapturePanelForm::Connect(QPushButton* button, void (CapturePanelHost::*handler)(bool),
                                       bool advanced)
{
    connect(button, &QPushButton::clicked, this, [this, handler, advanced] {
        if (m_host != nullptr)
            RunHandler([this, handler, advanced] { (m_host->*handler)(advanced); });
    });
}

void TdcVideoCapturePanelForm::ApplyLayout(bool dual)
{
    // In the dual layout the panel is 410 px tall. The options group grows to 128 px (from 4 to
    // 132) to hold the hide boxes at 80 and 100. Camera 1's group shrinks to 130 px at 136, ending
    // at 266 before camera 2's group at 270. Button7, Button8 and Bevel2, which lie below 130 in
    // that group, are hidden.
    if (dual) {
        setFixedHeight(410);
        Button2->setVisible(false);
        Bevel2->setVisible(false);
        Button7->setVisible(false);
        Button8->setVisible(false);
        SetTopAndHeight(GroupBox1, GroupBox1->y(), 128);
        SetTop(CheckBox1, 80);
        SetTop(CheckBox2, 100);
        CheckBox1->setVisible(true);
        CheckBox2->setVisible(true);
        SetTopAndHeight(GroupBox2, 136, 130);
        SetTop(Button1, 50);
        SetTop(Button3, 20);
        SetTopAndHeight(GroupBox3, 270, 130);
        GroupBox3->setVisible(true);
        Button1->setText("Set Devices");
        Button3->setText("Single Camera");
        Bevel1->setVisible(true);
        return;
    }
    // In the single layout, camera 2's group and both hide boxes are hidden, and CheckBox1 is
    // cleared. Camera 1's group returns to 195 px at 128, ending at 323 with room for Button7,
    // Button8 and Bevel2. The panel is set to 333 px, 10 px below that.
    CheckBox1->setChecked(false);
    GroupBox3->setVisible(false);
    CheckBox1->setVisible(false);
    CheckBox2->setVisible(false);
    SetTopAndHeight(GroupBox1, GroupBox1->y(), 120);
    SetTopAndHeight(GroupBox2, 128, 195);
    SetTop(Button3, 20);
    SetTop(Button1, 50);
    SetTop(Button2, 80);
    Button2->setVisible(true);
    Button1->setText("Set Device");
    Button3->setText("Dual Camera");
    Bevel1->setVisible(true);
    Bevel2->setVisible(true);
    Button7->setVisible(true);
    Button8->setVisible(true);
    setFixedHeight(333);
}

} // namespace scanner
