#pragma once
// VB's "On Error Resume Next" for routines that ignore errors step by step:
// a step that raises is skipped and the next one runs; when the test of a
// conditional step raises, the step it guards runs (VB resumes inside the
// If block). The last error is kept as Err would keep it. Whatever a step
// throws is caught: an exception of no known type is kept as an unspecified
// error.
#include "error_guard.h"
#include "runtime_error.h"

#include <optional>
#include <utility>

namespace automation {

class ResumeNext {
public:
    // Runs one step; an error ends the step and is remembered. True when
    // the step ran to its end.
    template <typename F>
    bool step(F&& f) noexcept
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (...) {
            m_error = caughtError();
        }
        return false;
    }

    // The result of a step's test; true when the test itself raises.
    template <typename F>
    bool test(F&& f) noexcept
    {
        try {
            return bool(std::forward<F>(f)());
        } catch (...) {
            m_error = caughtError();
        }
        return true;
    }

    // The error of the last step that failed, if any (Err).
    const std::optional<RuntimeError>& lastError() const { return m_error; }

private:
    std::optional<RuntimeError> m_error;
};

}  // namespace automation
