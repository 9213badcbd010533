/*
 * Quotes connection-string values and fills placeholder templates with them.
 * fillConnectionTemplate walks the template once; at each position the first placeholder in the
 * list that matches is replaced by quoteConnectionValue of its value. quoteConnectionValue quotes
 * a value only when needsQuotes finds a semicolon, a quote of either kind, or a blank at either
 * end.
 */
#include "connection_template.h"

namespace adodb {

namespace {

bool needsQuotes(const QString& value)
{
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\''));
}

}  // namespace

QString quoteConnectionValue(const QString& value)
{
    if (!needsQuotes(value))
        return value;
    // Single quotes are chosen only when the value has a double quote and no single one. So a"b
    // gives 'a"b', while a"b'c gives "a""b'c" with its double quote doubled.
    const QChar quote = value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\'')) ? QLatin1Char('\'')
                                                                                                : QLatin1Char('"');
    QString inner = value;
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

QString fillConnectionTemplate(const QString& connectionTemplate, const std::vector<TemplateValue>& values)
{
    QString out;
    out.reserve(connectionTemplate.size());
    int i = 0;
    const int n = connectionTemplate.size();
    while (i < n) {
        const TemplateValue* hit = nullptr;
        for (const TemplateValue& v : values) {
            // An empty placeholder is skipped because it would match at every position without
            // moving i, so the loop would never end.
            if (!v.first.isEmpty() && QStringView(connectionTemplate).mid(i).startsWith(v.first, Qt::CaseSensitive)) {
                hit = &v;
                break;
            }
        }
        if (hit) {
            out += quoteConnectionValue(hit->second);
            i += hit->first.size();
        } else {
            out += connectionTemplate[i++];
        }
    }
    return out;
}

}  // namespace adodb
