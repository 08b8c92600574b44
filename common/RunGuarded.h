#pragma once

#include <exception>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "common/Status.h"

namespace common {

// An exception that leaves a Qt slot or event handler is undefined behaviour, so every handler
// that reaches into computation runs its work through this helper. An exception becomes one call
// of `onError` with a text fit to show (the program's exception handler); nothing escapes.
template <class Work, class OnError> void RunGuarded(Work&& work, OnError&& onError) noexcept
{
    try {
        try {
            std::forward<Work>(work)();
        } catch (const std::bad_alloc&) {
            onError(std::string("Not enough memory to finish this operation."));
        } catch (const std::exception& e) {
            onError(std::string(e.what()));
        } catch (...) {
            onError(std::string("An unexpected error occurred."));
        }
    } catch (...) {
        // The error handler itself failed (no memory for a box); there is nothing left to tell.
    }
}

// The road every event handler of one window or command set takes: `runner(work)` runs the work
// guarded and hands what escapes to the handler given at construction (the program's exception
// handler, or a window's own). A window keeps one as its member `Guarded`, so each handler reads
// `Guarded([this] { ... })`.
class GuardedRunner {
public:
    using ErrorHandler = std::function<void(const std::string& text)>;

    explicit GuardedRunner(ErrorHandler onError) : m_onError(std::move(onError)) {}

    template <class Work> void operator()(Work&& work) const noexcept
    {
        RunGuarded(std::forward<Work>(work), m_onError);
    }

private:
    ErrorHandler m_onError;
};

// Runs `work`, which returns a Status. An exception from the libraries it calls (no memory, a
// Qt or standard container failing) becomes a failed Status with the exception's text, so the
// caller has one way to learn of a failure.
template <class Work> Status StatusOf(Work&& work)
{
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        return Status::Fail("Not enough memory to finish this operation.");
    } catch (const std::exception& e) {
        return Status::Fail(e.what());
    }
}

} // namespace common
