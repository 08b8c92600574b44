/*
 * Builds the scan session tool window: two groups of stacked push buttons, each wired to one of
 * the ScanSessionPanelActions that the main window hands over through SetActions. AddButton places
 * a button at the shared left edge and starting width. It connects the click to a member pointer
 * into m_actions, so actions set after construction still reach the buttons. Once every button
 * exists, the constructor widens all of them to the longest caption and grows the groups and the
 * panel by the same amount.
 */
#include "scanner/acquisition/windows/msrScanSessionPanelFormPM.h"

#include <algorithm>
#include <initializer_list>

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>

#include "common/qt/WindowFlags.h"
#include "scanner/acquisition/windows/clsSettingsWidgets.h"

namespace scanner {

namespace {

// The starting geometry of every button; the width is only a minimum, since the constructor widens
// all buttons together when any caption needs more.
constexpr int kButtonLeft = 12;
constexpr int kButtonWidth = 82;
constexpr int kButtonHeight = 25;

} // namespace

TmsrScanSessionPanelForm::TmsrScanSessionPanelForm(QWidget* parent)
    : QDialog(parent, common::kToolPanelFlags)
{
    setObjectName("msrScanSessionPanelForm");
    setWindowTitle("Scan Session Panel");
    // The starting client size; the width grows further down when a caption is wider than the
    // buttons.
    setFixedSize(122, 299);

    GroupBox1 = new QGroupBox(" Settings ", this);
    GroupBox1->setGeometry(8, 4, 106, 88);
    Button1 = AddButton(GroupBox1, "Button1", "Process", 20, &ScanSessionPanelActions::process);
    Button2 = AddButton(GroupBox1, "Button2", "Compiler", 52, &ScanSessionPanelActions::compiler);

    GroupBox2 = new QGroupBox(" Scan Session ", this);
    GroupBox2->setGeometry(8, 98, 106, 194);
    Button3 =
        AddButton(GroupBox2, "Button3", "Initialize", 20, &ScanSessionPanelActions::initialize);
    Button4 = AddButton(GroupBox2, "Button4", "Start", 52, &ScanSessionPanelActions::start);
    Button5 = AddButton(GroupBox2, "Button5", "Stop", 84, &ScanSessionPanelActions::stop);
    Button6 =
        AddButton(GroupBox2, "Button6", "Compile Scan", 116, &ScanSessionPanelActions::compile);
    // A divider between the session commands and Cancel; it is resized with the buttons so it
    // keeps their span.
    auto* line = new QFrame(GroupBox2);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(kButtonLeft, 146, kButtonWidth, 2);
    Button7 = AddButton(GroupBox2, "Button7", "Cancel", 156, &ScanSessionPanelActions::cancel);

    // The buttons share one width, wide enough for the longest caption; the groups and the
    // panel grow with them.
    const QPushButton* buttons[] = {Button1, Button2, Button3, Button4, Button5, Button6, Button7};
    int buttonWidth = kButtonWidth;
    for (const QPushButton* button : buttons)
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    // For example, if the widest size hint is 95, added is 13, and the buttons, the line, both
    // groups and the panel each grow by 13 pixels; when every caption fits in 82, added is 0 and
    // nothing changes.
    const int added = buttonWidth - kButtonWidth;
    for (QWidget* widget : std::initializer_list<QWidget*>{Button1, Button2, Button3, Button4,
                                                           Button5, Button6, Button7, line})
        widget->resize(buttonWidth, widget->height());
    for (QGroupBox* group : {GroupBox1, GroupBox2})
        group->resize(group->width() + added, group->height());
    setFixedWidth(width() + added);
    FitWidthToTitle(*this);
}

QPushButton*
TmsrScanSessionPanelForm::AddButton(QWidget* group, const char* name, const char* caption, int top,
                                    std::function<void()> ScanSessionPanelActions::*action)
{
    auto* button = new QPushButton(caption, group);
    button->setObjectName(name);
    button->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
    // The actions run guarded by the main window, which gives them.
    connect(button, &QPushButton::clicked, this, [this, action] {
        // The member pointer is read at click time, so the action in force is whatever SetActions
        // last stored; an empty std::function is skipped instead of throwing bad_function_call.
        if (m_actions.*action)
            (m_actions.*action)();
    });
    return button;
}

} // namespace scanner
