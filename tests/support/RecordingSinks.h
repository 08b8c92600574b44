#pragma once

#include <deque>
#include <string>
#include <vector>

#include "common/MessageSink.h"
#include "common/ProgressSink.h"

// Records every message and question; questions take their answers from `answers` in order
// (No when it runs dry, so a test never hangs on an unexpected question).
class RecordingMessageSink : public common::MessageSink {
public:
    struct Entry {
        std::string text;
        common::MessageIcon icon = common::MessageIcon::None;
        bool question = false;
    };

    void ShowMessage(const std::string& text, common::MessageIcon icon) override
    {
        entries.push_back({text, icon, false});
    }
    common::MessageAnswer AskYesNo(const std::string& text) override { return Answer(text); }
    common::MessageAnswer AskYesNoCancel(const std::string& text) override { return Answer(text); }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Entry& e : entries)
            texts.push_back(e.text);
        return texts;
    }

    std::vector<Entry> entries;
    std::deque<common::MessageAnswer> answers;

private:
    common::MessageAnswer Answer(const std::string& text)
    {
        entries.push_back({text, common::MessageIcon::None, true});
        if (answers.empty())
            return common::MessageAnswer::No;
        const common::MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Records status texts and percentages; `cancelAfterPercentCalls` raises the cancel flag once
// that many percentages were reported (negative: never).
class RecordingProgressSink : public common::ProgressSink {
public:
    void SetJob(const std::string& text) override { jobs.push_back(text); }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void SetPercent(int percent) override
    {
        percents.push_back(percent);
        if (cancelAfterPercentCalls >= 0 &&
            static_cast<int>(percents.size()) >= cancelAfterPercentCalls)
            cancelled = true;
    }
    bool Cancelled() const override { return cancelled; }

    std::vector<std::string> jobs;
    std::vector<std::string> statuses;
    std::vector<int> percents;
    int cancelAfterPercentCalls = -1;
    bool cancelled = false;
};
