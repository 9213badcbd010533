/*
 * Gives googletest readable QString and QStringList values in failure messages: each string in
 * double quotes with newlines shown as \n, and a list as braced, comma-separated strings.
 */
#pragma once
// Readable QString values in test failures.
#include <QString>
#include <QStringList>
#include <ostream>

// Placed in the namespace QString lives in, so googletest finds these overloads by
// argument-dependent lookup.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << QString(s).replace(QLatin1Char('\n'), QStringLiteral("\\n")).toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << '"' << QString(list.at(i)).replace(QLatin1Char('\n'), QStringLiteral("\\n")).toStdString() << '"';
    *os << '}';
}
QT_END_NAMESPACE
