#pragma once
// VB's "On Error Resume Next" for routines that ignore errors step by step:
// a step that raises is skipped and the next one runs; when the test of a
// conditional step raises, the step it guards runs (VB resumes inside the
// If block). The last error is kept as Err would keep it, and each one
// skipped is logged at debug level in the routine's category. Only
// automation errors (RuntimeError) are resumed after: anything else (a
// broken invariant, memory exhausted) is a defect and propagates.
#include "error_guard.h"
#include "runtime_error.h"

#include <QLoggingCategory>
#include <optional>
#include <utility>

namespace automation {

class ResumeNext {
public:
    // `routine` names the routine in the log lines of `category`.
    ResumeNext(const QLoggingCategory& category, const char* routine) : m_category(&category), m_routine(routine) {}

    // Runs one step; an error ends the step and is remembered. True when
    // the step ran to its end.
    template <typename F>
    bool step(F&& f)
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const RuntimeError& e) {
            skip(e);
        }
        return false;
    }

    // The result of a step's test; true when the test itself raises.
    template <typename F>
    bool test(F&& f)
    {
        try {
            return bool(std::forward<F>(f)());
        } catch (const RuntimeError& e) {
            skip(e);
        }
        return true;
    }

    // The error of the last step that failed, if any (Err).
    const std::optional<RuntimeError>& lastError() const { return m_error; }

private:
    void skip(const RuntimeError& e)
    {
        m_error = e;
        logIgnoredError(*m_category, m_routine, e);
    }

    const QLoggingCategory* m_category;
    const char* m_routine;
    std::optional<RuntimeError> m_error;
};

}  // namespace automation
