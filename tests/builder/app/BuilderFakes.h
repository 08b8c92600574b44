#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "builder/app/gtBuilderServicesPM.h"

namespace builder {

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
    common::Status OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return Answer(url);
    }
    common::Status OpenDocument(const std::filesystem::path& file) override
    {
        documents.push_back(file);
        return Answer(file.filename().string());
    }
    common::Status StartProgram(const std::filesystem::path& program) override
    {
        programs.push_back(program);
        return Answer(program.filename().string());
    }
    common::Status SetPriority(ProcessPriority priority) override
    {
        priorities.push_back(priority);
        if (refusePriorityAboveNormal && priority != ProcessPriority::Normal)
            return common::Status::Fail("Cannot set the high priority: Permission denied.");
        return common::Status::Ok();
    }
    std::vector<std::string> urls;
    std::vector<std::filesystem::path> documents;
    std::vector<std::filesystem::path> programs;
    std::vector<ProcessPriority> priorities;
    bool refusePriorityAboveNormal = false;
    // Targets (URLs, or file and program names without folder) that fail as a missing file
    // would; with `throws` every opening throws, as a broken desktop layer might.
    std::vector<std::string> refused;
    bool throws = false;

    // The failure text of a refused target.
    static std::string Refusal(const std::string& target)
    {
        return "Cannot open " + target + ": No such file or directory.";
    }

private:
    common::Status Answer(const std::string& target) const
    {
        if (throws)
            throw std::runtime_error("desktop layer broken");
        for (const std::string& r : refused)
            if (r == target)
                return common::Status::Fail(Refusal(target));
        return common::Status::Ok();
    }
};

} // namespace builder
