/*
 * Loads a script whole, decodes it as UTF-8 and rebuilds it with every line ended by CR LF,
 * calling afterLine once per line so the caller can keep its window responsive. Failures come out
 * as a RuntimeError carrying the error number and a text that names the path.
 */
#include "script_file.h"

#include "automation/runtime_error.h"
#include "automation/variant.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace dunvale::script {

namespace {

automation::RuntimeError fileError(int32_t number, const QString& path)
{
    return automation::RuntimeError(number, automation::vbErrorText(number) + QStringLiteral(": ") + path);
}

}  // namespace

QString readScriptFile(const QString& path, const std::function<void()>& afterLine)
{
    const QFileInfo info(path);
    // Existence is tested first, so a missing path raises 53 while a directory, an open failure or
    // a read failure raises 75.
    if (!info.exists())
        throw fileError(automation::errc::FileNotFound, path);
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw fileError(automation::errc::PathFileAccessError, path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fileError(automation::errc::PathFileAccessError, path);
    file.close();

    // The decoder drops a leading byte-order mark.
    QStringDecoder decode(QStringConverter::Utf8);
    const QString content = decode(bytes);

    static const QString crlf = QStringLiteral("\r\n");
    QString text;
    // The extra sixteenth leaves room for the CRs added to files that end their lines with LF
    // alone.
    text.reserve(content.size() + content.size() / 16);
    qsizetype start = 0;
    const qsizetype n = content.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && content.at(end) != QLatin1Char('\r') && content.at(end) != QLatin1Char('\n'))
            ++end;
        text += QStringView(content).mid(start, end - start);
        text += crlf;
        // CR LF counts as one line end, and a lone CR or a lone LF counts as one each. For
        // example, "a" CR "b" LF becomes "a" CR LF "b" CR LF, and an empty file gives empty text
        // without ever calling afterLine.
        if (end < n && content.at(end) == QLatin1Char('\r') && end + 1 < n && content.at(end + 1) == QLatin1Char('\n'))
            start = end + 2;
        else
            start = end + 1;
        if (afterLine)
            afterLine();
    }
    return text;
}

}  // namespace dunvale::script
