#pragma once
// No exception crosses a Qt slot, event filter or event handler: every such
// entry point runs its body through `guarded`, which catches whatever the
// body throws and hands it, as a run-time error, to what that place does
// with an error: raise it to a caller that has no other way to learn of it
// (a control's form engine), take a failure path, or log it and go on.
#include "automation/automation_export.h"
#include "log_category.h"
#include "runtime_error.h"

#include <QLoggingCategory>
#include <exception>
#include <utility>

namespace automation {

// The exception being handled as a run-time error: a RuntimeError as it
// is, another std::exception with its text, anything else as an
// unspecified error. Call it only inside a catch block.
AUTOMATION_EXPORT RuntimeError caughtError() noexcept;

// Logs an error that its place ignores, with the place's name, its number
// and its text, at debug level in the room's category.
AUTOMATION_EXPORT void logIgnoredError(const QLoggingCategory& category, const char* place, const RuntimeError& error) noexcept;

// Runs `body`; when it throws, hands the error to `onError`. True when the
// body ran to its end. An error thrown by `onError` itself is logged in the
// automation category and goes no further.
template <typename Body, typename OnError>
bool guarded(Body&& body, OnError&& onError) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        const RuntimeError error = caughtError();
        try {
            std::forward<OnError>(onError)(error);
        } catch (...) {
            logIgnoredError(lcAutomation(), "error handler", caughtError());
        }
    }
    return false;
}

// The error path of a place that ignores errors: it logs them under the
// room's category with the place's name.
inline auto ignoreAndLog(const QLoggingCategory& category, const char* place)
{
    return [&category, place](const RuntimeError& error) { logIgnoredError(category, place, error); };
}

// A slot without arguments that runs `body` and logs and ignores its
// errors: for the handlers whose place lets no error through and reports
// none.
template <typename Body>
auto ignoringErrors(const QLoggingCategory& category, const char* place, Body body)
{
    return [&category, place, body = std::move(body)]() noexcept { guarded(body, ignoreAndLog(category, place)); };
}

}  // namespace automation
