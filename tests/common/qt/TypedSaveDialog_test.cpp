// The save dialog with types, driven as the user drives it: a type chosen in its list, a name
// typed into its file-name box, Save pressed.
#include "common/qt/TypedSaveDialog.h"

#include <optional>
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

#include "common/qt/QtConvert.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FileDialogDriver.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

const QStringList kPictureTypes{"JPG (*.jpg)", "BMP (*.bmp)", "GIF (*.gif)"};

struct DialogCase {
    const char* what;
    bool typeChosenFirst; // the type is chosen on the empty box, then the name is typed
    const char* typed;
    int typeIndex;
    const char* boxAfterTypeChoice;
    bool nameFollowsType;
    const char* saved; // the name in the dialog's folder
};

class TypedSaveDialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(TypedSaveDialogTest, TheChosenTypeGivesTheTypedNameItsExtension)
{
    const DialogCase c = GetParam();
    TempDir folder;
    TypedSaveSetup setup;
    setup.title = "Snap Shot Frame";
    setup.types = kPictureTypes;
    setup.initialFolder = PathToQString(folder.Path());
    setup.nameFollowsType = c.nameFollowsType;
    QString boxAfterTypeChoice;
    WhenFileDialogIsShown([&](QFileDialog& dialog) {
        if (c.typeChosenFirst) {
            ChooseFileType(dialog, c.typeIndex);
            boxAfterTypeChoice = NameBoxText(dialog);
            TypeFileName(dialog, c.typed);
        } else {
            TypeFileName(dialog, c.typed);
            ChooseFileType(dialog, c.typeIndex);
            boxAfterTypeChoice = NameBoxText(dialog);
        }
        PressFileDialogButton(dialog, QDialogButtonBox::Save);
    });
    const std::optional<TypedSaveChoice> choice = ChooseTypedSaveFile(nullptr, setup);

    EXPECT_EQ(boxAfterTypeChoice.toStdString(), c.boxAfterTypeChoice);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(ToPath(choice->fileName), folder.Path() / c.saved);
    EXPECT_EQ(choice->typeIndex, c.typeIndex);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedSaveDialogTest,
    ::testing::Values(
        // The box stays empty when a type is chosen before anything is typed.
        DialogCase{"type on an empty box, then a bare name", true, "shot", 1, "", true, "shot.bmp"},
        DialogCase{"extension typed, then another type", false, "shot.jpg", 2, "shot.gif", true,
                   "shot.gif"},
        DialogCase{"bare name, then a type", false, "shot", 1, "shot.bmp", true, "shot.bmp"},
        DialogCase{"name chosen by the user", false, "orbit", 1, "orbit", false, "orbit"},
        DialogCase{"first type kept", true, "shot", 0, "", true, "shot.jpg"}),
    CaseNameFrom<&DialogCase::what>());

TEST(TypedSaveDialog, CancelGivesNothing)
{
    TempDir folder;
    TypedSaveSetup setup;
    setup.types = kPictureTypes;
    setup.initialFolder = PathToQString(folder.Path());
    WhenFileDialogIsShown([](QFileDialog& dialog) {
        TypeFileName(dialog, "shot");
        PressFileDialogButton(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(ChooseTypedSaveFile(nullptr, setup).has_value());
}

// A window of the program that stays on top (a tool window) is shown: the dialog comes above it.
TEST(TypedSaveDialog, ComesAboveAWindowThatStaysOnTop)
{
    TempDir folder;
    TypedSaveSetup setup;
    setup.types = kPictureTypes;
    setup.initialFolder = PathToQString(folder.Path());
    std::vector<bool> above;
    auto cancel = [&above](QFileDialog& dialog) {
        above.push_back(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        PressFileDialogButton(dialog, QDialogButtonBox::Cancel);
    };
    WhenFileDialogIsShown(cancel);
    (void)ChooseTypedSaveFile(nullptr, setup);
    QWidget tool(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    tool.show();
    WhenFileDialogIsShown(cancel);
    (void)ChooseTypedSaveFile(nullptr, setup);
    EXPECT_EQ(above, (std::vector<bool>{false, true}));
}

} // namespace
