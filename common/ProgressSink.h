#pragma once

#include <string>

namespace common {

// Where a long job reports how far it is: a status line, a bar from 0 to 100 and a flag the
// user can raise to cancel. Jobs test Cancelled() between steps.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // The job's caption, shown above the status line.
    virtual void SetJob(const std::string& text) = 0;

    virtual void SetStatus(const std::string& text) = 0;

    // 0 to 100.
    virtual void SetPercent(int percent) = 0;

    virtual bool Cancelled() const = 0;
};

} // namespace common
