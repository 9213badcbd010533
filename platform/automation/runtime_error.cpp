/*
 * Builds the one-line text what() returns; the constructor and both database setters call
 * refreshWhat, so the text follows every field it shows.
 */
#include "runtime_error.h"

namespace automation {

RuntimeError::RuntimeError(int32_t number, QString description, QString source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source))
{
    refreshWhat();
}

const char* RuntimeError::what() const noexcept
{
    return m_what.constData();
}

void RuntimeError::refreshWhat()
{
    QString text = QStringLiteral("error %1: %2").arg(m_number).arg(m_description);
    if (!m_sqlState.isEmpty())
        text += QStringLiteral(" [SQLSTATE %1]").arg(m_sqlState);
    if (!m_statement.isEmpty())
        text += QStringLiteral(" in: %1").arg(m_statement.left(200));
    // Kept in the error so the pointer what() returns lives as long as the error.
    m_what = text.toUtf8();
}

}  // namespace automation
