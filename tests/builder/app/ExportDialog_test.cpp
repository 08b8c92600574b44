// The main window's export dialog: its types come from the export table.
#include <string>
#include <vector>

#include <QAction>
#include <QStringList>
#include <gtest/gtest.h>

#include "builder/core/clsExportDispatcherPM.h"
#include "tests/builder/app/BuilderHarness.h"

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
    EXPECT_EQ(setup.defaultSuffix.toStdString(), "raw");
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

TEST(ExportDialog, ATypeChangeGivesTheNameTheExtensionOfThatTableRow)
{
    BuilderHarness h;
    const FileDialogSetup setup = ExportDialogSetup(h);
    ASSERT_TRUE(setup.onTypeChange);
    for (std::size_t i = 0; i + 1 < kExportFormats.size(); ++i) {
        const std::string extension(kExportFormats[i].extension);
        EXPECT_EQ(setup.onTypeChange(static_cast<int>(i), "cup.stl").toStdString(),
                  "cup" + extension);
        EXPECT_EQ(setup.onTypeChange(static_cast<int>(i), "cup").toStdString(), "cup" + extension);
    }
    // Outside the nine types the name stays.
    EXPECT_EQ(setup.onTypeChange(-1, "cup.stl").toStdString(), "cup.stl");
    EXPECT_EQ(setup.onTypeChange(9, "cup.stl").toStdString(), "cup.stl");
}

} // namespace
