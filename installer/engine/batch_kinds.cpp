/*
 * Classifies script batches and prepares their log lines. matchingKinds returns every table rule
 * whose keyword appears in a batch, and the login helpers detect and fill the @PWD@ placeholder.
 * maskPassword hides the application password and SCRAM-SHA-256 verifiers.
 */
#include "batch_kinds.h"

#include "automation/variant.h"
#include "product/application_login.h"

#include <QRegularExpression>

namespace dunvale::script {

const std::array<BatchKindRule, 6>& batchKindTable()
{
    static const std::array<BatchKindRule, 6> table{{
        {u"CREATE DATABASE", std::nullopt, u"SCRIPT DI CREAZIONE DATABASE", true, false},
        {u"CREATE TABLE", ObjectCounter::Tables, u"SCRIPT DI CREAZIONE TABELLA", false, false},
        {u"CREATE VIEW", ObjectCounter::Views, u"SCRIPT DI CREAZIONE VISTA", false, false},
        {u"CREATE PROCEDURE", ObjectCounter::StoredProcedures, u"SCRIPT DI CREAZIONE STORED PROCEDURE", false, false},
        {u"CREATE LOGIN", ObjectCounter::Users, u"SCRIPT DI CREAZIONE UTENTE", false, true},
        // Two blanks, as the shipped scripts write it.
        {u"ADD  CONSTRAINT", ObjectCounter::Constraints, u"SCRIPT DI CREAZIONE VINCOLO", false, false},
    }};
    return table;
}

// Matching is a case-sensitive substring test in table order, so one batch can match several
// rules: "CREATE TABLE" followed by "ADD  CONSTRAINT" gives two.
std::vector<const BatchKindRule*> matchingKinds(const QString& batch)
{
    std::vector<const BatchKindRule*> out;
    for (const BatchKindRule& rule : batchKindTable()) {
        if (batch.contains(QString::fromUtf16(rule.keyword), Qt::CaseSensitive))
            out.push_back(&rule);
    }
    return out;
}

QString insertLoginPassword(const QString& batch, const QString& passwordText)
{
    QString out = batch;
    out.replace(QStringLiteral("@PWD@"), passwordText, Qt::CaseSensitive);
    return out;
}

// Both the keyword and the placeholder must appear, each case-sensitive.
bool awaitsLoginPassword(const QString& batch)
{
    return batch.contains(QStringLiteral("CREATE LOGIN"), Qt::CaseSensitive)
        && batch.contains(QStringLiteral("@PWD@"), Qt::CaseSensitive);
}

bool switchesDatabase(const QString& batch)
{
    // Matches only when "use", in any case, opens the batch after optional whitespace and is
    // followed by whitespace: "  USE master" matches, "useful" does not.
    static const QRegularExpression use(QStringLiteral(R"(^\s*use\s)"), QRegularExpression::CaseInsensitiveOption);
    return use.match(batch).hasMatch();
}

QString maskPassword(const QString& text)
{
    // SCRAM-SHA-256$<iterations>:<salt>$<stored key>:<server key>, in base64.
    static const QRegularExpression verifier(
        QStringLiteral("SCRAM-SHA-256\\$[0-9]+:[A-Za-z0-9+/=]+\\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+"));
    QString out = text;
    out.replace(QString::fromUtf16(product::kApplicationPassword), QString::fromUtf16(kPasswordMask), Qt::CaseSensitive);
    out.replace(verifier, QString::fromUtf16(kPasswordMask));
    return out;
}

QString logHead(const QString& batch)
{
    // The text is masked before it is cut, so a secret that crosses the 50th character is masked
    // rather than partly shown.
    return maskPassword(batch).left(50);
}

QString incrementedCounter(const QString& caption)
{
    const int16_t value = automation::Variant::fromString(caption).toInteger();
    // The sum is taken in 64 bits, so 32767 + 1 reaches checkedInteger without wrapping.
    return QString::number(automation::checkedInteger(int64_t{value} + 1));
}

}  // namespace dunvale::script
