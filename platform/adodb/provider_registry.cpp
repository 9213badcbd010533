/*
 * Default behaviour for the optional members of the provider interfaces, the process-wide registry
 * of provider factories, and the connection-string parser. The optional Session members raise
 * NotSupported, as do streamRow and endStream, while setCommandTimeout, sendBatch and cancelStream
 * do nothing. insertBatch falls back to one insert per row and awaitBatch falls back to
 * insertBatch, so a store that overrides only insert still takes batches. The registry trims and
 * upper-cases every name, so add, remove, contains, find and keepOnly all ignore case and
 * surrounding blanks.
 */
#include "provider.h"

#include "errors.h"
#include "jet/jet_provider.h"
#include "sqlserver/pg_provider.h"


namespace adodb {

void Session::setCommandTimeout(int) {}

void RowStore::sendBatch(std::vector<Row>&, const std::vector<std::vector<bool>>&) {}

// The split form of a store that does not override it: sendBatch did nothing, so the whole batch
// is stored here, while the caller waits.
void RowStore::awaitBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned, size_t& stored)
{
    insertBatch(rows, assigned, stored);
}

void RowStore::streamRow(const Row&, const std::vector<bool>&)
{
    throw adoError(automation::errc::NotSupported);
}

void RowStore::endStream()
{
    throw adoError(automation::errc::NotSupported);
}

void RowStore::cancelStream() {}

// `stored` counts the rows that took effect, so when insert raises at row k, stored is k and the k
// rows before it stay stored. `assigned` must hold an entry for every row.
void RowStore::insertBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned, size_t& stored)
{
    stored = 0;
    for (; stored < rows.size(); ++stored)
        insert(rows[stored], assigned[stored]);
}

void Session::beginTransaction()
{
    throw adoError(automation::errc::NotSupported);
}

void Session::commitTransaction()
{
    throw adoError(automation::errc::NotSupported);
}

void Session::rollbackTransaction()
{
    throw adoError(automation::errc::NotSupported);
}

OpenedSource Session::openCommand(const QString&, const std::vector<Variant>&, CursorTypeEnum, LockTypeEnum)
{
    throw adoError(automation::errc::NotSupported);
}

ProviderRegistry& ProviderRegistry::instance()
{
    // A function-local static, made on first use; its constructor registers the built-in names.
    static ProviderRegistry registry;
    return registry;
}

ProviderRegistry::ProviderRegistry()
{
    reset();
}

void ProviderRegistry::reset()
{
    // Names added or removed since are forgotten; the defaults go through add, so their keys are
    // stored upper case like any other.
    m_factories.clear();
    // One libpq provider answers to the three Native Client names.
    for (const char* name : {"SQLNCLI", "SQLNCLI10", "SQLNCLI11"})
        add(QString::fromLatin1(name), [] { return sqlserver::makeProvider(); });
    add(QStringLiteral("Microsoft.Jet.OLEDB.4.0"), [] { return jet::makeProvider(); });
}

void ProviderRegistry::add(const QString& name, Factory factory)
{
    // Adding a name already registered, in any case, replaces its factory.
    m_factories[name.trimmed().toUpper()] = std::move(factory);
}

void ProviderRegistry::remove(const QString& name)
{
    m_factories.erase(name.trimmed().toUpper());
}

bool ProviderRegistry::contains(const QString& name) const
{
    return m_factories.count(name.trimmed().toUpper()) != 0;
}

std::shared_ptr<Provider> ProviderRegistry::find(const QString& name) const
{
    const auto it = m_factories.find(name.trimmed().toUpper());
    if (it == m_factories.end())
        throw adoError(automation::errc::ProviderNotFound);
    // The factory is called on each find, not once per name.
    return it->second();
}

void ProviderRegistry::keepOnly(const std::vector<QString>& names)
{
    std::map<QString, Factory> kept;
    // Names not registered are ignored, and a name given twice is kept once, since map insert
    // keeps the first.
    for (const QString& n : names) {
        const auto it = m_factories.find(n.trimmed().toUpper());
        if (it != m_factories.end())
            kept.insert(*it);
    }
    m_factories = std::move(kept);
}

ConnectionProperties parseConnectionString(const QString& text)
{
    // key=value pairs split on ';'. A value may be quoted with ' or " (a
    // doubled quote inside stands for one) so that it can hold ';'.
    ConnectionProperties props;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int eq = text.indexOf(QLatin1Char('='), i);
        const int semi = text.indexOf(QLatin1Char(';'), i);
        // With no '=' left, or a ';' before the next '=', the part is skipped; with neither a '='
        // nor a ';' left, the rest of the text is dropped.
        if (eq < 0 || (semi >= 0 && semi < eq)) {  // a part without '=' is skipped
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        int j = eq + 1;
        while (j < n && text[j] == QLatin1Char(' '))
            ++j;
        QString value;
        // Example: Password='a;''b' gives a;'b. Any text after the closing quote, up to the next
        // ';', is ignored.
        if (j < n && (text[j] == QLatin1Char('"') || text[j] == QLatin1Char('\''))) {
            const QChar quote = text[j++];
            while (j < n) {
                if (text[j] == quote) {
                    if (j + 1 < n && text[j + 1] == quote) {
                        value += quote;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            const int next = text.indexOf(QLatin1Char(';'), j);
            i = next < 0 ? n : next + 1;
        } else {
            const int next = text.indexOf(QLatin1Char(';'), j);
            // An unquoted value runs to the next ';' and is trimmed, so "Data Source = x ; " gives
            // x.
            value = text.mid(j, (next < 0 ? n : next) - j).trimmed();
            i = next < 0 ? n : next + 1;
        }
        // A part such as "=x" has an empty key and is dropped; a key given twice keeps its last
        // value.
        if (!key.isEmpty())
            props[key] = value;
    }
    return props;
}

}  // namespace adodb
