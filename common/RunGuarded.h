#pragma once

#include <exception>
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
