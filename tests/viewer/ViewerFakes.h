#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "viewer/kstViewerServices.h"

namespace viewer {

// Dialog answers given in advance, in order; a dialog with no answer left is cancelled.
class FakeDialogs : public ViewerDialogs {
public:
    std::optional<QString> ChooseFolder(QWidget*, const QString& title,
                                        const QString& start) override
    {
        folderTitles.push_back(title);
        folderStarts.push_back(start);
        if (folders.empty())
            return std::nullopt;
        std::optional<QString> answer = folders.front();
        folders.pop_front();
        return answer;
    }
    std::optional<SaveChoice> ChooseSaveFile(QWidget* parent, const SaveDialogSetup& setup) override
    {
        saveSetups.push_back(setup);
        if (realSaveDialogs != nullptr)
            return realSaveDialogs->ChooseSaveFile(parent, setup);
        if (saves.empty())
            return std::nullopt;
        std::optional<SaveChoice> answer = saves.front();
        saves.pop_front();
        return answer;
    }

    // When set, the save dialogs are the desktop's real ones, which a test drives; `saves` is
    // then unused.
    ViewerDialogs* realSaveDialogs = nullptr;
    std::deque<std::optional<QString>> folders;
    std::deque<std::optional<SaveChoice>> saves;
    std::vector<QString> folderTitles;
    std::vector<QString> folderStarts;
    std::vector<SaveDialogSetup> saveSetups;
};

// Records pauses instead of pausing; `during` runs inside each one (to look at the screen then).
class FakeSleeper : public Sleeper {
public:
    void Sleep(int milliseconds) override
    {
        pauses.push_back(milliseconds);
        if (during)
            during(static_cast<int>(pauses.size()) - 1);
    }
    std::vector<int> pauses;
    std::function<void(int pauseIndex)> during;
};

class FakeUrlOpener : public UrlOpener {
public:
    common::Status Open(const std::string& url) override
    {
        opened.push_back(url);
        return fail ? common::Status::Fail("Cannot open " + url + ": no browser.")
                    : common::Status::Ok();
    }
    std::vector<std::string> opened;
    bool fail = false;
};

} // namespace viewer
