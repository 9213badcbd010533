#include "row_errors.h"

#include "adodb/errors.h"
#include "automation/runtime_error.h"
#include "win/msgbox.h"

namespace fennoch {

std::optional<StepOutcome> RowErrors::failed(const automation::RuntimeError& e)
{
    // A connection that is gone cannot serve a retry nor any later step:
    // the run ends once, through its own failure path.
    if (adodb::isConnectionLost(e))
        throw;
    if (e.number() == automation::errc::IntegrityViolation)
        return StepOutcome::Integrity;
    if (m_beforePrompt)
        m_beforePrompt();
    const int answer = win::MsgBox(e.description(), win::vbAbortRetryIgnore | win::vbDefaultButton1, m_title);
    if (answer == win::vbRetry)
        return std::nullopt;
    if (answer == win::vbIgnore) {
        m_ignored = true;
        return StepOutcome::Ignore;
    }
    return StepOutcome::Abort;
}

}  // namespace fennoch
