#pragma once
// VB's string functions that the routines rely on where Qt's differ.
#include <QString>

namespace automation {

// VB's Trim: removes leading and trailing blanks (U+0020) only; tabs and
// line ends stay.
inline QString vbTrim(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

}  // namespace automation
