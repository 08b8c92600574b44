// The builder never lets a model with unsaved edits go without asking: commands that close or
// replace the model ask "Save Model?" as closing the program does.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <QAction>
#include <gtest/gtest.h>

#include "tests/builder/app/BuilderHarness.h"

using namespace builder;

using namespace common;

namespace {

// A command that lets the shown model go, and what shows that it went ahead.
struct ReplacingCommand {
    const char* name;
    // Runs the command; `file` is what it opens, when it opens something.
    std::function<void(BuilderHarness&, const QString& file)> run;
    bool opensModelFile; // else a raw scan (or nothing, for Close Model)
    bool closes;         // the model goes without a new one
};

void PrintTo(const ReplacingCommand& c, std::ostream* os)
{
    *os << c.name;
}

const ReplacingCommand kCommands[] = {
    {"OpenScan",
     [](BuilderHarness& h, const QString& file) {
         h.dialogs.answers.push_back(file);
         h.form->OpenScan1->trigger();
     },
     false, false},
    {"OpenModel",
     [](BuilderHarness& h, const QString& file) {
         h.dialogs.answers.push_back(file);
         h.form->OpenModel1->trigger();
     },
     true, false},
    {"CommandLineScan",
     [](BuilderHarness& h, const QString& file) {
         h.form->ScanFileName = file;
         h.form->CommandLineScan = true;
         h.form->OpenCommandLineFile();
     },
     false, false},
    {"CommandLineModel",
     [](BuilderHarness& h, const QString& file) {
         h.form->ModelFileName = file;
         h.form->CommandLineModel = true;
         h.form->OpenCommandLineFile();
     },
     true, false},
    {"CloseModel", [](BuilderHarness& h, const QString&) { h.form->CloseModel1->trigger(); }, false,
     true},
};

struct AnswerCase {
    MessageAnswer answer;
    bool saves;     // the save dialog comes up and the model is written
    bool goesAhead; // the command closes or replaces the model
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << (c.answer == MessageAnswer::Yes  ? "Yes"
            : c.answer == MessageAnswer::No ? "No"
                                            : "Cancel");
}

const AnswerCase kAnswers[] = {
    {MessageAnswer::Yes, true, false},
    {MessageAnswer::No, false, true},
    {MessageAnswer::Cancel, false, false},
};

class UnsavedModelPromptTest
    : public ::testing::TestWithParam<std::tuple<ReplacingCommand, AnswerCase>> {};

TEST_P(UnsavedModelPromptTest, AsksBeforeTheModelGoes)
{
    const auto& [command, answer] = GetParam();
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    // A model file to open, then the model shown unsaved, as every build leaves it.
    h.dialogs.answers.push_back(h.CopyOfSampleScan("first.rsd"));
    h.form->OpenScan1->trigger();
    const std::filesystem::path kmf = h.temp.Path() / "other.kmf";
    h.dialogs.answers.push_back(QString::fromStdString(kmf.string()));
    h.form->SaveModel1->trigger();
    ASSERT_TRUE(std::filesystem::exists(kmf));
    h.dialogs.answers.push_back(h.CopyOfSampleScan("shown.rsd"));
    h.form->OpenScan1->trigger();
    ASSERT_TRUE(h.form->state.ModelLoaded);
    ASSERT_FALSE(h.form->state.ModelSaved);
    const QString shownTitle = h.form->windowTitle();
    ASSERT_EQ(shownTitle.toStdString(), "Harbelt Pelmora 3D Builder  shown.rsd");

    const QString next = command.opensModelFile ? QString::fromStdString(kmf.string())
                                                : h.CopyOfSampleScan("other.rsd");
    const std::filesystem::path savedAs = h.temp.Path() / "saved.kmf";
    if (answer.saves)
        h.dialogs.answers.push_back(QString::fromStdString(savedAs.string()));
    h.dialogs.setups.clear();
    h.messages.entries.clear();
    h.messages.answers.push_back(answer.answer);
    command.run(h, next);

    ASSERT_FALSE(h.messages.entries.empty());
    EXPECT_EQ(h.messages.entries[0].text, "Save Model?");
    EXPECT_TRUE(h.messages.entries[0].question);
    EXPECT_EQ(std::filesystem::exists(savedAs), answer.saves);
    EXPECT_EQ(h.form->state.ModelSaved, answer.saves);
    if (answer.saves) {
        // The save dialog alone: the command itself stops.
        ASSERT_EQ(h.dialogs.setups.size(), 1u);
        EXPECT_EQ(h.dialogs.setups[0].title, "Save Model");
    }
    if (!answer.goesAhead) {
        EXPECT_TRUE(h.form->state.ModelLoaded);
        EXPECT_EQ(h.form->windowTitle(), shownTitle);
        if (!answer.saves) {
            EXPECT_TRUE(h.dialogs.setups.empty());
        }
        return;
    }
    EXPECT_EQ(h.form->state.ModelLoaded, !command.closes);
    EXPECT_EQ(h.form->windowTitle().toStdString(), command.closes ? "Harbelt Pelmora 3D Builder"
                                                   : command.opensModelFile
                                                       ? "Harbelt Pelmora 3D Builder  other.kmf"
                                                       : "Harbelt Pelmora 3D Builder  other.rsd");
}

INSTANTIATE_TEST_SUITE_P(Table, UnsavedModelPromptTest,
                         ::testing::Combine(::testing::ValuesIn(kCommands),
                                            ::testing::ValuesIn(kAnswers)));

// A saved model, and the logo scene, go without a question.
TEST(UnsavedModelPrompt, SavedModelGoesWithoutAQuestion)
{
    BuilderHarness h;
    h.Start();
    ASSERT_TRUE(h.Show());
    h.dialogs.answers.push_back(h.CopyOfSampleScan("first.rsd"));
    h.form->OpenScan1->trigger();
    h.dialogs.answers.push_back(QString::fromStdString((h.temp.Path() / "m.kmf").string()));
    h.form->SaveModel1->trigger();
    ASSERT_TRUE(h.form->state.ModelSaved);
    h.messages.entries.clear();
    h.dialogs.answers.push_back(h.CopyOfSampleScan("second.rsd"));
    h.form->OpenScan1->trigger();
    EXPECT_TRUE(h.form->state.ModelLoaded);
    EXPECT_EQ(h.form->windowTitle().toStdString(), "Harbelt Pelmora 3D Builder  second.rsd");
    EXPECT_TRUE(h.messages.entries.empty()) << h.messages.entries.front().text;
}

} // namespace
