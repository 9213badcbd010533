#pragma once
// The per-row error handling of the table copy and the merges. A step runs
// through RowErrors::attempt: an integrity violation (0x80040E2F) comes back
// as Integrity without a word; any other run-time error asks Abort, Retry or
// Ignore under the routine's title (no icon, Abort the default). Retry runs
// the step again; the caller's step table decides where Abort, Ignore and
// Integrity lead. A lost connection (SQLSTATE 08S01) is not asked about: it
// goes on to the caller, which ends the run once. Errors other than
// run-time errors are not handled here.
#include "automation/runtime_error.h"

#include <QString>
#include <functional>
#include <optional>

namespace fennoch {

enum class StepOutcome { Done, Integrity, Abort, Ignore };

class RowErrors {
public:
    explicit RowErrors(QString title) : m_title(std::move(title)) {}

    // A template, so that a step costs no allocation: the copy runs
    // several for every column of every row.
    template <class Step>
    StepOutcome attempt(Step&& step)
    {
        for (;;) {
            try {
                step();
                return StepOutcome::Done;
            } catch (const automation::RuntimeError& e) {
                if (const std::optional<StepOutcome> outcome = failed(e))
                    return *outcome;
            }
        }
    }

    // Runs before every prompt (the table copy commits its rows there).
    void setBeforePrompt(std::function<void()> hook) { m_beforePrompt = std::move(hook); }

    // True once the user answered Ignore.
    bool ignored() const { return m_ignored; }

private:
    // The outcome of a failed step; none when the user chose Retry. Called
    // only inside attempt's handler: a lost connection is raised again.
    std::optional<StepOutcome> failed(const automation::RuntimeError& e);

    QString m_title;
    bool m_ignored = false;
    std::function<void()> m_beforePrompt;
};

}  // namespace fennoch
