#pragma once
// The per-row error handling of the table copy and the merges. A step runs
// through RowErrors::attempt: an integrity violation (0x80040E2F) comes back
// as Integrity without a word; any other run-time error asks Abort, Retry or
// Ignore under the routine's title (no icon, Abort the default). Retry runs
// the step again; the caller's step table decides where Abort, Ignore and
// Integrity lead. A lost connection (SQLSTATE 08S01) is not asked about: it
// goes on to the caller, which ends the run once. Errors other than
// run-time errors are not handled here.
#include <QString>
#include <functional>

namespace fennoch {

enum class StepOutcome { Done, Integrity, Abort, Ignore };

class RowErrors {
public:
    explicit RowErrors(QString title) : m_title(std::move(title)) {}

    StepOutcome attempt(const std::function<void()>& step);

    // Runs before every prompt (the table copy commits its rows there).
    void setBeforePrompt(std::function<void()> hook) { m_beforePrompt = std::move(hook); }

    // True once the user answered Ignore.
    bool ignored() const { return m_ignored; }

private:
    QString m_title;
    bool m_ignored = false;
    std::function<void()> m_beforePrompt;
};

}  // namespace fennoch
