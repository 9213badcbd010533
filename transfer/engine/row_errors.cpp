#include "row_errors.h"

#include "automation/runtime_error.h"
#include "win/msgbox.h"

namespace fennoch {

StepOutcome RowErrors::attempt(const std::function<void()>& step)
{
    for (;;) {
        try {
            step();
            return StepOutcome::Done;
        } catch (const automation::RuntimeError& e) {
            if (e.number() == automation::errc::IntegrityViolation)
                return StepOutcome::Integrity;
            const int answer =
                win::MsgBox(e.description(), win::vbAbortRetryIgnore | win::vbDefaultButton1, m_title);
            if (answer == win::vbRetry)
                continue;
            if (answer == win::vbIgnore) {
                m_ignored = true;
                return StepOutcome::Ignore;
            }
            return StepOutcome::Abort;
        }
    }
}

}  // namespace fennoch
