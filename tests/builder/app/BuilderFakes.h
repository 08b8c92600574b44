#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builder/app/gtBuilderServicesPM.h"

// Dialog answers given in advance, in order; a dialog with no answer left is cancelled.
class FakeBuilderDialogs : public BuilderDialogs {
public:
    std::optional<QString> ChooseOpenFile(QWidget*, const FileDialogSetup& setup) override
    {
        return Next(setup);
    }
    std::optional<QString> ChooseSaveFile(QWidget*, const FileDialogSetup& setup) override
    {
        return Next(setup);
    }
    std::deque<std::optional<QString>> answers;
    std::vector<FileDialogSetup> setups;

private:
    std::optional<QString> Next(const FileDialogSetup& setup)
    {
        setups.push_back(setup);
        if (answers.empty())
            return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Records pauses instead of pausing; `during` runs inside each one.
class FakeSleeper : public Sleeper {
public:
    void Sleep(int milliseconds) override
    {
        pauses.push_back(milliseconds);
        if (during)
            during();
    }
    std::vector<int> pauses;
    std::function<void()> during;
};

class FakeDesktop : public DesktopServices {
public:
    Status OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return Status::Ok();
    }
    Status OpenDocument(const std::filesystem::path& file) override
    {
        documents.push_back(file);
        return Status::Ok();
    }
    Status StartProgram(const std::filesystem::path& program) override
    {
        programs.push_back(program);
        return Status::Ok();
    }
    Status SetPriority(ProcessPriority priority) override
    {
        priorities.push_back(priority);
        if (refusePriorityAboveNormal && priority != ProcessPriority::Normal)
            return Status::Fail("Cannot set the high priority: Permission denied.");
        return Status::Ok();
    }
    std::vector<std::string> urls;
    std::vector<std::filesystem::path> documents;
    std::vector<std::filesystem::path> programs;
    std::vector<ProcessPriority> priorities;
    bool refusePriorityAboveNormal = false;
};
