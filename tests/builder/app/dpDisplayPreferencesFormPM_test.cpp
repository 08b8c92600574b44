#include "builder/app/dpDisplayPreferencesFormPM.h"

#include <filesystem>
#include <string>
#include <vector>

#include <QComboBox>
#include <gtest/gtest.h>

#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/CloseRoads.h"

using namespace builder;

using namespace common;

namespace {

std::filesystem::path DpFile(const BuilderHarness& h)
{
    return h.temp.Path() / "Pelmora3DScanner" / "settings" / "dp";
}

// Answers like the recording sink, and notes what the "dp" file holds while each question is up.
class DpReadingMessages : public RecordingMessageSink {
public:
    explicit DpReadingMessages(std::filesystem::path dp) : m_dp(std::move(dp)) {}

    MessageAnswer AskYesNoCancel(const std::string& text) override
    {
        dpWhileAsked.push_back(ReadFileBytes(m_dp));
        return RecordingMessageSink::AskYesNoCancel(text);
    }

    std::vector<std::string> dpWhileAsked;

private:
    std::filesystem::path m_dp;
};

struct StartUpAnswerCase {
    MessageAnswer answer;
    int modeInForce; // the mode the view draws in after the answer
};

class StartUpRenderModeTest : public ::testing::TestWithParam<StartUpAnswerCase> {};

// The display-list mode saved by an earlier run asks before the first model is shown. Whatever
// the answer, the saved choice stays what the user chose: a refusal holds for this run only.
TEST_P(StartUpRenderModeTest, SavedModeSurvivesTheQuestionAndTheRun)
{
    const StartUpAnswerCase c = GetParam();
    BuilderHarness h;
    DpReadingMessages messages(DpFile(h));
    messages.answers.push_back(c.answer);
    h.services.messages = &messages;
    WriteFileBytes(DpFile(h), "2\r\n");
    h.Start(h.CopyOfSampleScan(), true);
    ASSERT_TRUE(h.Show());

    ASSERT_EQ(messages.dpWhileAsked.size(), 1U);
    EXPECT_EQ(messages.dpWhileAsked[0], "2\r\n");
    EXPECT_EQ(h.form->RenderMode(), c.modeInForce);
    EXPECT_EQ(h.dp->ChosenRenderItem(), c.modeInForce);

    // The program ends; the Rendering Preferences window was never opened.
    h.form->FormClose();
    EXPECT_EQ(ReadFileBytes(DpFile(h)), "2\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, StartUpRenderModeTest,
                         ::testing::Values(StartUpAnswerCase{MessageAnswer::Yes, 2},
                                           StartUpAnswerCase{MessageAnswer::No, 0},
                                           StartUpAnswerCase{MessageAnswer::Cancel, 0}));

// A first start on the data root as the suite ships it: the first model is drawn in the mode the
// skeleton's "dp" names, quick on processor and graphics-card renderers alike, and nothing is
// asked.
TEST(FirstStart, ShippedRenderModeDrawsTheFirstModelWithoutAQuestion)
{
    BuilderHarness h;
    std::filesystem::copy_file(SkeletonDataRoot() / "settings" / "dp", DpFile(h),
                               std::filesystem::copy_options::overwrite_existing);
    h.Start(h.CopyOfSampleScan(), true);
    ASSERT_TRUE(h.Show());
    ASSERT_TRUE(h.form->Core().State().ModelLoaded);

    for (const RecordingMessageSink::Entry& entry : h.messages.entries)
        EXPECT_FALSE(entry.question) << entry.text;
    EXPECT_EQ(h.form->RenderMode(), 3);
    EXPECT_TRUE(h.form->Core().State().gl.mode.VboMode);
    EXPECT_EQ(h.dp->ChosenRenderItem(), 3);
}

struct ChosenModeCase {
    int item;          // chosen in the window
    bool answerYes;    // to the display-list question
    bool closedFirst;  // the window is closed before the program ends
    const char* saved; // "dp" afterwards
};

class ChosenRenderModeTest : public ::testing::TestWithParam<ChosenModeCase> {};

// The harness saved buffer objects (3); the model from the scan is drawn that way.
TEST_P(ChosenRenderModeTest, IsWhatTheFileHoldsAfterwards)
{
    const ChosenModeCase c = GetParam();
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dialogs.answers.push_back(h.CopyOfSampleScan());
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    ASSERT_EQ(h.form->RenderMode(), 3);

    h.dp->show();
    h.messages.answers.push_back(c.answerYes ? MessageAnswer::Yes : MessageAnswer::No);
    h.dp->ComboBox1->setCurrentIndex(c.item);
    if (c.closedFirst)
        h.dp->close();
    h.form->FormClose();
    EXPECT_EQ(ReadFileBytes(DpFile(h)), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Table, ChosenRenderModeTest,
                         ::testing::Values(ChosenModeCase{0, false, true, "0\r\n"},
                                           ChosenModeCase{1, false, true, "1\r\n"},
                                           ChosenModeCase{2, true, true, "2\r\n"},
                                           ChosenModeCase{2, false, true, "3\r\n"},
                                           ChosenModeCase{1, false, false, "1\r\n"},
                                           ChosenModeCase{2, true, false, "2\r\n"},
                                           ChosenModeCase{2, false, false, "3\r\n"}));

class RenderModeCloseRoad : public ::testing::TestWithParam<CloseRoad> {};

// However the window goes, its close writes the mode chosen in it at once, not only when the
// program ends.
TEST_P(RenderModeCloseRoad, WritesTheChosenModeAtOnce)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dialogs.answers.push_back(h.CopyOfSampleScan());
    Child<QAction>(*h.form, "OpenScan1")->trigger();
    Child<QAction>(*h.form, "RenderingPreferences1")->trigger();
    ASSERT_TRUE(h.dp->isVisible());
    h.dp->ComboBox1->setCurrentIndex(1);
    ASSERT_EQ(ReadFileBytes(DpFile(h)), "3\r\n");

    CloseBy(*h.dp, GetParam());
    EXPECT_FALSE(h.dp->isVisible());
    EXPECT_EQ(ReadFileBytes(DpFile(h)), "1\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, RenderModeCloseRoad,
                         ::testing::Values(CloseRoad::Program, CloseRoad::Escape, CloseRoad::Frame),
                         CloseRoadCaseName);

} // namespace

// Without a settings folder every settings file the main window reads at start-up, and the
// Rendering Preferences window's file when it closes, shows its own box, in the order the files
// are read and written; the program goes on with its defaults.
TEST(MissingSettingsFolder, EachFileShowsItsBoxInTurn)
{
    BuilderHarness h;
    std::filesystem::remove_all(DpFile(h).parent_path());
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dp->show();
    h.dp->close();
    h.form->FormClose();
    for (const RecordingMessageSink::Entry& entry : h.messages.entries)
        EXPECT_EQ(entry.icon, MessageIcon::Error) << entry.text;
    EXPECT_EQ(h.messages.Texts(), (std::vector<std::string>{
                                      "Could Not Load Color Settings",
                                      "Could Not Load Auto Rotate Settings",
                                      "Could Not Load Rendering Preferences Settings",
                                      "Could Not Save Rendering Preferences Settings",
                                  }));
}
