#pragma once
// Readable QString and QStringList values in test failures (line ends shown
// as \r and \n), and QStrings streamed into failure messages as they are.
#include <QString>
#include <QStringList>
#include <ostream>

inline QString visibleLineEnds(QString s)
{
    return s.replace(QStringLiteral("\r"), QStringLiteral("\\r")).replace(QStringLiteral("\n"), QStringLiteral("\\n"));
}

QT_BEGIN_NAMESPACE
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << visibleLineEnds(s).toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << '"' << visibleLineEnds(list.at(i)).toStdString() << '"';
    *os << '}';
}
QT_END_NAMESPACE
