/*
 * Builds the viewer's documents dialog: a fixed-size window with a tab widget of three read-only
 * text pages and an OK button that closes it. The read-me page is assembled once, in the
 * constructor, from the program's four version parts and the maker's home page; the licence and
 * disclaimer are constant texts. FormShow and FormClose do nothing.
 */
#include "viewer/docDocumentsFormPM.h"

#include <string>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "common/MakerInfo.h"
#include "common/Version.h"
#include "common/qt/QtConvert.h"
#include "common/qt/WindowFlags.h"
#include "viewer/kstWindowPlacement.h"

using namespace common;

namespace viewer {

namespace {

// Each version part is fetched into its own string and joined as major.minor.release, then two
// spaces and "Build". For example, parts 2, 1, 0 and 57 show "Version 2.1.0  Build 57".
QString ReadMeText()
{
    std::string major, minor, release, build;
    GetOwnVersionPart(1, major);
    GetOwnVersionPart(2, minor);
    GetOwnVersionPart(3, release);
    GetOwnVersionPart(4, build);
    const std::string text =
        "Harbelt Kestrune - Scan Frame Viewer\n"
        "\n"
        "Kestrune shows a folder of scan frames as a picture of the object that you can turn: the "
        "frames play in a loop, a drag to the left or right turns the object by hand and the mouse "
        "wheel zooms in and out. It can also export the frames as JPEG or GIF files into a new "
        "folder and save the frame on show as a JPEG, bitmap or GIF picture.\n"
        "\n"
        "Version " +
        major + "." + minor + "." + release + "  Build " + build +
        "\n"
        "Released with the Pelmora 3D Scanner suite of the same version.\n"
        "\n"
        "System requirements\n"
        "- A 64-bit Linux desktop with X11 (Debian 12 or newer, or a distribution of the same "
        "age)\n"
        "- 512 MB of memory\n"
        "- A 1 GHz processor\n"
        "- Any graphics card that can show the desktop\n"
        "\n"
        "Home page: " +
        std::string(kMakerHomePage) +
        "\n"
        "Contact: through the home page\n"
        "\n"
        "Limitations and notices\n"
        "- Frame folders hold JPEG files named by the frame number from 0 (0.jpg, 1.jpg, ...); "
        "the frames are read up to the first missing number.\n"
        "- The frames are kept compressed in memory and decoded one at a time.\n"
        "- Kestrune is free for personal and commercial use under the terms of its licence.\n";
    return ToQString(text);
}

const char* const kLicenseText =
    "Harbelt Kestrune End-User Licence Agreement\n"
    "\n"
    "1. Grant. You may install and use any number of copies of this program, for personal and for "
    "commercial purposes, free of charge.\n"
    "\n"
    "2. Distribution. You may copy and pass on the program unchanged, for example next to the scan "
    "frames it shows. You may not sell it on its own.\n"
    "\n"
    "3. Restrictions. You may not remove or change the notices of ownership in the program or its "
    "documents.\n"
    "\n"
    "4. Ownership. The program remains the property of its maker; this licence gives you the right "
    "to use it, not the program itself.\n"
    "\n"
    "5. Termination. The licence ends when you break its terms; you must then remove every copy.\n"
    "\n"
    "By using the program you accept this licence.\n";

const char* const kDisclaimerText =
    "Disclaimer\n"
    "\n"
    "This program is provided \"as is\", without warranty of any kind, express or implied, "
    "including the warranties of merchantability, fitness for a particular purpose and "
    "non-infringement.\n"
    "\n"
    "In no event shall the maker or the distributor be liable for any claim, damages or other "
    "liability arising from the use of the program or of the files it reads or writes, including "
    "loss of data.\n"
    "\n"
    "Keep copies of your scan frames: the program writes only into folders you name, but no "
    "program is free of faults.\n";

// Adds one read-only, frameless page to the tab widget. Pages appear in call order, so Read Me is
// tab 0. The vertical scroll bar is always shown, so the text width stays the same whether or not
// a page is long enough to scroll.
QPlainTextEdit* MakePage(QTabWidget* pages, const char* name, const QString& title,
                         const QString& text)
{
    // With the tab widget as parent, Qt deletes the page together with it; the returned pointer is
    // kept only for access.
    auto* memo = new QPlainTextEdit(text, pages);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pages->addTab(memo, title);
    return memo;
}

} // namespace

TdocDocumentsForm::TdocDocumentsForm(QWidget* parent) : QDialog(parent, common::kFixedDialogFlags)
{
    setObjectName("docDocumentsForm");
    setWindowTitle("Documents");
    setFont(QFont("Tahoma", 8));
    // The tab widget sits 8 px in from both sides (8 + 402 + 8 = 418). The 75 px button starts at
    // 172, so its middle at 209.5 lines up with the window's middle at 209.
    setFixedSize(418, 523);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(8, 8, 402, 468);
    Memo1 = MakePage(PageControl1, "Memo1", "Read Me", ReadMeText());
    // The constant texts reach the QString parameter by implicit conversion from const char*.
    Memo2 = MakePage(PageControl1, "Memo2", "License", kLicenseText);
    Memo3 = MakePage(PageControl1, "Memo3", "Disclaimer", kDisclaimerText);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(172, 486, 75, 25);
    // The lambda's context object is this dialog, so the connection ends when the dialog is
    // destroyed.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Called after setFixedSize and after the controls exist, so the window already has its final
    // 418 × 523 size when it is placed.
    CentreOnDesktop(*this);
}

void TdocDocumentsForm::FormShow() {}

void TdocDocumentsForm::FormClose() {}

void TdocDocumentsForm::Button1Click()
{
    // For a QDialog, close() hides the window; no delete-on-close attribute is set here.
    close();
}

} // namespace viewer
