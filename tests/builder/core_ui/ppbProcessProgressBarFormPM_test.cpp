/*
 * Tests the progress window that the builder's export path drives while it writes a file. Each
 * test builds the window with a pause callback that records visibility, status text and bar value
 * instead of sleeping. An event filter records what the status label and the bar held at each
 * paint, and the title at each show. Exports run through ExportFile with the window as the
 * progress target, so the tests can check captions, completion texts, the single pause before the
 * window hides, message boxes raised while it is up, and the cancel flag that Button1Click and
 * close raise and show clears.
 */
#include "builder/core_ui/ppbProcessProgressBarFormPM.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ModelFixtures.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

namespace {

using std::chrono::milliseconds;

// What the status line and the bar showed each time they were painted, and how often the
// window was shown.
class PaintRecorder : public QObject {
public:
    // Qt hands paint and show events to the filters of the widget that receives them, so the form,
    // the label and the bar each need the filter installed. The form must outlive the recorder
    // because only a reference is kept.
    explicit PaintRecorder(TppbProcessProgressBarForm& form) : m_form(form)
    {
        form.installEventFilter(this);
        form.Label1->installEventFilter(this);
        form.ProgressBar1->installEventFilter(this);
    }
    // Returning false lets every event go on to its widget, so recording never changes what is
    // painted or shown.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The text is read when the label paints, so a text that is set and replaced before any
        // repaint never lands in statusPaints. For this reason the tests look for entries with
        // Contains instead of comparing whole sequences.
        if (event->type() == QEvent::Paint && object == m_form.Label1)
            statusPaints.push_back(m_form.Label1->text().toStdString());
        if (event->type() == QEvent::Paint && object == m_form.ProgressBar1)
            barPaints.push_back(m_form.ProgressBar1->value());
        // The title is taken at Show time, so it holds the caption the job set before the window
        // came up.
        if (event->type() == QEvent::Show && object == &m_form) {
            ++shows;
            titlesAtShow.push_back(m_form.windowTitle().toStdString());
        }
        return false;
    }

    std::vector<std::string> statusPaints;
    std::vector<int> barPaints;
    int shows = 0;
    std::vector<std::string> titlesAtShow;

private:
    TppbProcessProgressBarForm& m_form;
};

// The window with a pause that records what was on screen instead of sleeping.
struct Window {
    Window()
    {
        // The lambda reads form through the captured this, so it only works once make_unique has
        // assigned form. A moved Window would leave the callback pointing at the old object.
        form = std::make_unique<TppbProcessProgressBarForm>(nullptr, [this](milliseconds pause) {
            pauses.push_back(pause);
            visibleAtPause.push_back(form->isVisible());
            statusAtPause.push_back(form->Label1->text().toStdString());
            barAtPause.push_back(form->ProgressBar1->value());
        });
    }
    std::unique_ptr<TppbProcessProgressBarForm> form;
    std::vector<milliseconds> pauses;
    std::vector<bool> visibleAtPause;
    std::vector<std::string> statusAtPause;
    std::vector<int> barAtPause;
};

// A save or export shown on the window, as the builder's core runs it.
Status ExportOn(Window& w, const std::filesystem::path& file, bool withTexture,
                const ResourceStore& store, MessageSink& messages,
                unsigned threads = common::kAllCores)
{
    // The job's middle member is left empty. The window is the progress target and messages
    // receives any boxes, so a test can watch both.
    return ExportFile(file, ExportJob{store, {}, withTexture}, *w.form, messages, threads);
}

ResourceStore BoxModel()
{
    ResourceStore store;
    SetModelTriangles(store, ClosedBoxWithHiddenTriangles());
    return store;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(ProcessProgressBarForm, StartsWithItsDesignTextsAndAHiddenCancel)
{
    Window w;
    EXPECT_EQ(w.form->size(), QSize(312, 81));
    EXPECT_EQ(w.form->Label1->text(), "Progress");
    EXPECT_EQ(w.form->Label2->text(), "Path");
    EXPECT_EQ(w.form->ProgressBar1->minimum(), 0);
    EXPECT_EQ(w.form->ProgressBar1->maximum(), 100);
    EXPECT_EQ(w.form->Button1->text(), "Cancel");
    EXPECT_TRUE(w.form->Button1->isHidden());
    EXPECT_TRUE(w.form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.form->Cancelled());
}

TEST(ProcessProgressBarForm, PaintsAnExportWhileItRunsAndKeepsTheEndOnScreenForThePause)
{
    Window w;
    PaintRecorder recorder(*w.form);
    TempDir dir;
    RecordingMessageSink messages;
    // Two worker threads, so the progress steps are painted while the writer runs with more than
    // one thread.
    const Status status = ExportOn(w, dir / "model.stl", false, BoxModel(), messages, 2);
    ASSERT_TRUE(status.ok) << status.message;
    EXPECT_TRUE(messages.entries.empty());
    // One export shows the window exactly once.
    EXPECT_EQ(recorder.shows, 1);

    // Painted during the job, not only at its end.
    EXPECT_TRUE(Contains(recorder.statusPaints, "Header "))
        << ::testing::PrintToString(recorder.statusPaints);
    // The step texts carry a trailing space, and the match has to include it.
    EXPECT_TRUE(Contains(recorder.statusPaints, "Vertices "));
    EXPECT_TRUE(Contains(recorder.statusPaints, "STL File Export Completed"));
    ASSERT_FALSE(recorder.barPaints.empty());
    EXPECT_EQ(recorder.barPaints.back(), 100);

    // The pause runs once, with the window still up and the completion showing.
    EXPECT_EQ(w.pauses, std::vector<milliseconds>{milliseconds(600)});
    EXPECT_EQ(w.visibleAtPause, std::vector<bool>{true});
    EXPECT_EQ(w.statusAtPause, std::vector<std::string>{"STL File Export Completed"});
    EXPECT_EQ(w.barAtPause, std::vector<int>{100});

    // After the pause the window is hidden and the cancel flag is up, just as close leaves it in
    // the cancel test.
    EXPECT_FALSE(w.form->isVisible());
    EXPECT_TRUE(w.form->Cancelled());
    // The caption names the extension in upper case, and Label2 puts "Export " before the bare
    // file name.
    EXPECT_EQ(w.form->windowTitle(), "Export Progress STL");
    EXPECT_EQ(w.form->Label2->text(), "Export model.stl");
    EXPECT_TRUE(w.form->Button1->isHidden());
    EXPECT_FALSE(ReadFileBytes(dir / "model.stl").empty());
}

TEST(ProcessProgressBarForm, ModelFileSaveEndsWithItsCompletionText)
{
    Window w;
    ResourceStore store = BoxModel();
    // Header and a 3×3 point grid with two frames give the KMF writer grid data to save. One
    // point's X is then changed at (1, 2).
    store.header.ScanType = 2;
    store.header.FrameCount = 2;
    store.header.RowCount = store.header.ImageHeight = store.header.ImageWidth = 3;
    AllocPointGrid(store, 3);
    InitPointGrid(store, 3);
    store.grid.At(1, 2).X = 5;
    TempDir dir;
    RecordingMessageSink messages;
    // The refused job comes first on the same window, so the successful save that follows shows
    // the window is still usable after a refusal.
    ASSERT_TRUE(ExportOn(w, dir / "model.KMF", true, store, messages).ok == false)
        << "a texture flag without a texture must be refused";
    ASSERT_TRUE(ExportOn(w, dir / "model.KMF", false, store, messages).ok);
    EXPECT_EQ(w.form->windowTitle(), "Save Progress KMF");
    EXPECT_EQ(w.statusAtPause.back(), "KMF File Saving Completed");
    EXPECT_EQ(w.barAtPause.back(), 100);
}

TEST(ProcessProgressBarForm, ComesUpWithTheCaptionOfItsOwnJob)
{
    Window w;
    PaintRecorder recorder(*w.form);
    ResourceStore store = BoxModel();
    store.header.ScanType = 2;
    store.header.FrameCount = 2;
    store.header.RowCount = store.header.ImageHeight = store.header.ImageWidth = 3;
    AllocPointGrid(store, 3);
    InitPointGrid(store, 3);
    TempDir dir;
    RecordingMessageSink messages;
    // One window serves four jobs in a row. A KMF file takes the "Save" caption and the others
    // take "Export", even when the extension is written in lower case.
    for (const char* name : {"a.stl", "b.kmf", "c.obj", "d.stl"})
        ASSERT_TRUE(ExportOn(w, dir / name, false, store, messages).ok) << name;
    EXPECT_EQ(recorder.titlesAtShow,
              (std::vector<std::string>{"Export Progress STL", "Save Progress KMF",
                                        "Export Progress OBJ", "Export Progress STL"}));
}

// Records whether the progress window was on screen when a box came up.
class VisibilityAtBox : public RecordingMessageSink {
public:
    explicit VisibilityAtBox(const QWidget& window) : m_window(window) {}
    void ShowMessage(const std::string& text, MessageIcon icon) override
    {
        // Visibility is sampled before the base class records the box, so each entry pairs with
        // one message.
        visible.push_back(m_window.isVisible());
        RecordingMessageSink::ShowMessage(text, icon);
    }
    std::vector<bool> visible;

private:
    const QWidget& m_window;
};

TEST(ProcessProgressBarForm, AWriterBoxComesUpWhileTheWindowIsShownThenTheWindowCloses)
{
    Window w;
    TempDir dir;
    VisibilityAtBox messages(*w.form);
    // The "missing" folder does not exist, so the PLY writer cannot create the file. Its failure
    // box appears while the window is up, and then the usual single pause runs before the window
    // hides.
    const Status status = ExportOn(w, dir / "missing" / "model.ply", false, BoxModel(), messages);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"PLY File Saving Failed"});
    EXPECT_EQ(messages.visible, std::vector<bool>{true});
    EXPECT_EQ(w.pauses.size(), 1u);
    EXPECT_FALSE(w.form->isVisible());
}

TEST(ProcessProgressBarForm, AnUnknownExtensionGetsItsBoxWithoutTheWindow)
{
    Window w;
    PaintRecorder recorder(*w.form);
    TempDir dir;
    RecordingMessageSink messages;
    // An extension no writer handles is refused before the window shows. So there is no show, no
    // pause, and nothing is created in the folder.
    EXPECT_FALSE(ExportOn(w, dir / "model.abc", false, BoxModel(), messages).ok);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"File Format .abc Not Supported for Export"});
    EXPECT_EQ(recorder.shows, 0);
    EXPECT_TRUE(w.pauses.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ProcessProgressBarForm, CancelAndCloseRaiseTheFlagAndShowingClearsIt)
{
    Window w;
    // The flag can be raised before the window has ever been shown. Showing clears it and closing
    // raises it again, and across this show and close one pause is taken.
    w.form->Button1Click();
    EXPECT_TRUE(w.form->Cancelled());
    w.form->show();
    EXPECT_FALSE(w.form->Cancelled());
    w.form->close();
    EXPECT_TRUE(w.form->Cancelled());
    EXPECT_EQ(w.pauses.size(), 1u);
    // A cancelled window makes a writer skip its steps.
    w.form->Button1Click();
    RecordingMessageSink messages;
    // A context with one thread. SetProgress returns false on a cancelled window and leaves the
    // status label as it was.
    ExportContext context{*w.form, messages, 1};
    EXPECT_FALSE(SetProgress(context, "Header "));
    EXPECT_NE(w.form->Label1->text(), "Header ");
}

} // namespace
