#include "error_guard.h"

namespace automation {

RuntimeError caughtError() noexcept
{
    try {
        throw;
    } catch (const RuntimeError& e) {
        return e;
    } catch (const std::exception& e) {
        return RuntimeError(errc::UnspecifiedError, QString::fromUtf8(e.what()));
    } catch (...) {
        return RuntimeError(errc::UnspecifiedError, QStringLiteral("Unexpected error"));
    }
}

void logIgnoredError(const QLoggingCategory& category, const char* place, const RuntimeError& error) noexcept
{
    try {
        qCDebug(category).noquote() << place << "- error" << error.number() << error.description();
    } catch (...) {
        // Logging is the last resort of an error path; it has none of its own.
    }
}

}  // namespace automation
