// The main window's export dialog: its types come from the export table, and the type the user
// chooses in the real dialog decides the file's format.
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QStringList>
#include <gtest/gtest.h>

#include "builder/core/clsExportDispatcherPM.h"
#include "common/SaveTypeNames.h"
#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FileDialogDriver.h"

using namespace builder;

namespace {

// File > Export Model with a model shown and the dialog cancelled; the dialog as it was set up.
FileDialogSetup ExportDialogSetup(BuilderHarness& h)
{
    h.Start();
    h.form->Core().State().ModelLoaded = true;
    Child<QAction>(*h.form, "ExportModel1")->trigger();
    EXPECT_EQ(h.dialogs.setups.size(), 1u);
    return h.dialogs.setups.empty() ? FileDialogSetup{} : h.dialogs.setups.back();
}

TEST(ExportDialog, OffersTheExportTablesRowsInItsOrder)
{
    BuilderHarness h;
    const FileDialogSetup setup = ExportDialogSetup(h);
    EXPECT_EQ(setup.title.toStdString(), "Export Model");
    EXPECT_EQ(setup.filter.toStdString(),
              "Raw Triangles (*.raw);;STL (*.stl);;DXF (*.dxf);;Points (*.xyz);;VRML (*.wrl);;"
              "OBJ (*.obj);;PLY (*.ply);;COLLADA (*.dae);;RIB (*.rib)");
    // Every export row of the dispatcher's table, the model file's excepted, in the table's order.
    std::vector<std::string> fromTable;
    for (std::size_t i = 0; i + 1 < kExportFormats.size(); ++i)
        fromTable.push_back(std::string(kExportFormats[i].name) + " (*" +
                            std::string(kExportFormats[i].extension) + ")");
    std::vector<std::string> offered;
    for (const QString& type : setup.filter.split(";;"))
        offered.push_back(type.toStdString());
    EXPECT_EQ(offered, fromTable);
}

// The dialog gives a name the extension its chosen type stands for; the dispatcher chooses the
// writer by that extension, so each type leads to its own row's writer.
TEST(ExportDialog, EachTypeStandsForTheExtensionOfItsTableRow)
{
    BuilderHarness h;
    const QStringList types = ExportDialogSetup(h).filter.split(";;");
    ASSERT_EQ(static_cast<std::size_t>(types.size()) + 1, kExportFormats.size());
    for (std::size_t i = 0; i + 1 < kExportFormats.size(); ++i)
        EXPECT_EQ(common::TypeLineExtension(types[static_cast<qsizetype>(i)].toStdString()),
                  kExportFormats[i].extension);
}

// The desktop's real save dialogs; the open dialogs answer as the harness says.
class RealSaveDialogs : public FakeBuilderDialogs {
public:
    std::optional<QString> ChooseSaveFile(QWidget* parent, const FileDialogSetup& setup) override
    {
        return m_real.ChooseSaveFile(parent, setup);
    }

private:
    QtBuilderDialogs m_real;
};

// The first line of a text file, without its line end.
std::string FirstLine(const std::filesystem::path& file)
{
    const std::string text = ReadFileBytes(file);
    return text.substr(0, text.find_first_of("\r\n"));
}

constexpr int kStlType = 1;
constexpr int kPlyType = 6;

struct ExportCase {
    const char* what;
    bool typeChosenFirst; // the type is chosen on the empty name box, then the name is typed
    const char* typed;
    int typeIndex;
    const char* boxAfterTypeChoice;
    const char* written; // in the models folder
    const char* firstLine;
};

class ExportThroughTheDialog : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportThroughTheDialog, TheChosenTypeDecidesTheFormatOfANameTypedWithoutExtension)
{
    const ExportCase c = GetParam();
    BuilderHarness h;
    RealSaveDialogs dialogs;
    h.services.dialogs = &dialogs;
    h.Start();
    ASSERT_TRUE(h.Show());
    dialogs.answers.push_back(h.CopyOfSampleScan());
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    ASSERT_TRUE(h.form->Core().State().ModelLoaded);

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
    Child<QAction>(*h.form, "ExportModel1")->trigger();

    EXPECT_EQ(boxAfterTypeChoice.toStdString(), c.boxAfterTypeChoice);
    const std::filesystem::path models = h.temp.Path() / "Pelmora3DScanner" / "models";
    std::vector<std::string> written; // the folder's ".keep" aside
    for (const auto& entry : std::filesystem::directory_iterator(models))
        if (entry.path().filename() != ".keep")
            written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{c.written});
    EXPECT_EQ(FirstLine(models / c.written), c.firstLine);
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

INSTANTIATE_TEST_SUITE_P(Table, ExportThroughTheDialog,
                         ::testing::Values(ExportCase{"PLY chosen on the empty box", true, "part3",
                                                      kPlyType, "", "part3.ply", "ply"},
                                           ExportCase{"STL chosen on the empty box", true, "part3",
                                                      kStlType, "", "part3.stl", "solid OBJECT"},
                                           ExportCase{"PLY chosen after an STL name", false,
                                                      "part.stl", kPlyType, "part.ply", "part.ply",
                                                      "ply"}),
                         CaseNameFrom<&ExportCase::what>());

} // namespace
