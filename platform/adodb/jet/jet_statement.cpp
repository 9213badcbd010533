/*
 * Parses the provider's restricted select statements into a Statement, binds their column names to
 * a table's columns, and evaluates the bound conditions against rows. A hand-written Lexer keeps
 * one token of lookahead; parseStatement drives it, and parseOr, parseAnd and parsePrimary build
 * the where tree by recursive descent. bindStatement must run before matches, because matches
 * reads the columnIndex and the converted literal that binding fills in. Lexing, syntax and
 * binding failures in this code are raised as a StatementError RuntimeError that carries the
 * statement text.
 */
#include "jet_statement.h"

#include "automation/runtime_error.h"

#include <cmath>
#include <cstring>

namespace adodb::jet {

using automation::RuntimeError;
using automation::VarType;

namespace {

// Builds the error that the parser and binder raise: the reason first, then the supported forms,
// then the statement, which is also attached through withStatement.
RuntimeError statementError(const QString& statement, const QString& why)
{
    return RuntimeError(automation::errc::StatementError,
                        QStringLiteral("%1 The Access provider answers only \"select * from TABLE [where ...] "
                                       "[order by ...]\" and \"select count(*) [as ALIAS] from TABLE [where ...]\". "
                                       "Statement: %2")
                            .arg(why, statement),
                        QStringLiteral("Microsoft JET Database Engine"))
        .withStatement(statement);
}

// End is both the default type and the token after the last character, so a default Token means
// nothing is left to read.
struct Token {
    enum Type { Word, Name, Number, Text, Symbol, End };
    Type type = End;
    QString text;  // keyword/name/literal text, or the symbol
};

// take returns the current token and lexes the next one straight away, so an error in the
// following token surfaces at take time, before that token is looked at.
class Lexer {
public:
    Lexer(const QString& s, const QString& statement) : m_s(s), m_statement(statement) { advance(); }
    const Token& peek() const { return m_tok; }
    Token take()
    {
        Token t = m_tok;
        advance();
        return t;
    }
    // Keywords match without regard to case, so SELECT, Select and select are the same word.
    bool isWord(const char* kw) const
    {
        return m_tok.type == Token::Word && m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* sym) const { return m_tok.type == Token::Symbol && m_tok.text == QLatin1String(sym); }
    void expectWord(const char* kw)
    {
        if (!isWord(kw))
            throw statementError(m_statement, QStringLiteral("Expected %1 at \"%2\".").arg(QString::fromLatin1(kw).toUpper(), rest()));
        advance();
    }
    void expectSymbol(const char* sym)
    {
        if (!isSymbol(sym))
            throw statementError(m_statement, QStringLiteral("Expected \"%1\" at \"%2\".").arg(QLatin1String(sym), rest()));
        advance();
    }
    // A table or column name: a word that is not a keyword, or [bracketed].
    QString name(const char* what)
    {
        // A bracketed Name is accepted even when it spells a keyword, so [order] is a column name
        // while a bare order is not.
        if (m_tok.type == Token::Name || (m_tok.type == Token::Word && !isKeyword(m_tok.text))) {
            QString n = m_tok.text;
            advance();
            return n;
        }
        throw statementError(m_statement, QStringLiteral("Expected a %1 name at \"%2\".").arg(QLatin1String(what), rest()));
    }
    // Error messages quote the source from the start of the current token to the end, trimmed.
    QString rest() const { return m_tok.type == Token::End ? QStringLiteral("end of statement") : m_s.mid(m_tokStart).trimmed(); }

    // A word in this list can never be a bare name; a table or column spelled like one must be
    // bracketed.
    static bool isKeyword(const QString& w)
    {
        static const char* const kws[] = {"select", "from", "where", "order", "by", "asc", "desc", "and",
                                          "or", "is", "not", "null", "as", "count"};
        for (const char* k : kws)
            if (w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

private:
    void advance()
    {
        const int n = int(m_s.size());
        while (m_i < n && m_s[m_i].isSpace())
            ++m_i;
        m_tokStart = m_i;
        m_tok = Token();
        if (m_i >= n)
            return;
        const QChar c = m_s[m_i];
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = m_i;
            while (j < n && (m_s[j].isLetterOrNumber() || m_s[j] == QLatin1Char('_')))
                ++j;
            m_tok = {Token::Word, m_s.mid(m_i, j - m_i)};
            m_i = j;
            return;
        }
        if (c == QLatin1Char('[')) {
            const int close = m_s.indexOf(QLatin1Char(']'), m_i + 1);
            // A missing ']' or an empty "[]" is rejected, and a name cannot contain ']' because
            // the first one closes it.
            if (close < 0 || close == m_i + 1)
                throw statementError(m_statement, QStringLiteral("Unclosed or empty [name]."));
            m_tok = {Token::Name, m_s.mid(m_i + 1, close - m_i - 1)};
            m_i = close + 1;
            return;
        }
        // A number may begin with '-' or '.' only when a digit or '.' follows, so -5 and .5 are
        // numbers and a lone - is an unexpected character. The scan then takes digits and dots
        // freely, so 1.2.3 becomes one token that parsePrimary rejects as a bad number.
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && m_i + 1 < n
                            && (m_s[m_i + 1].isDigit() || m_s[m_i + 1] == QLatin1Char('.')))) {
            int j = m_i + 1;
            while (j < n && (m_s[j].isDigit() || m_s[j] == QLatin1Char('.')))
                ++j;
            m_tok = {Token::Number, m_s.mid(m_i, j - m_i)};
            m_i = j;
            return;
        }
        // Either quote opens a literal, and only the same quote closes it; inside, a doubled quote
        // stands for one, so 'it''s' yields it's and "say 'hi'" keeps its single quotes.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            int j = m_i + 1;
            for (;;) {
                if (j >= n)
                    throw statementError(m_statement, QStringLiteral("Unclosed text literal."));
                if (m_s[j] == c) {
                    if (j + 1 < n && m_s[j + 1] == c) {  // doubled quote
                        v += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                v += m_s[j++];
            }
            m_tok = {Token::Text, v};
            m_i = j + 1;
            return;
        }
        // Two-character symbols come before their one-character prefixes, so <= is not read as <
        // followed by =.
        static const char* const symbols[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "(", ")", ",", "*", ";"};
        for (const char* s : symbols) {
            const int len = int(std::strlen(s));
            if (m_s.mid(m_i, len) == QLatin1String(s)) {
                m_tok = {Token::Symbol, QLatin1String(s)};
                m_i += len;
                return;
            }
        }
        throw statementError(m_statement, QStringLiteral("Unexpected \"%1\".").arg(c));
    }

    // These are references, not copies, so the Lexer must not outlive the strings it was built
    // from.
    const QString& m_s;
    const QString& m_statement;
    int m_i = 0;
    int m_tokStart = 0;
    Token m_tok;
};

// Declared ahead because parsePrimary recurses into it for parenthesized groups.
std::unique_ptr<Condition> parseOr(Lexer& lx, const QString& st);

// Reads either a parenthesized condition or one test with the column always on the left: COL op
// literal, COL is null, or COL is not null.
std::unique_ptr<Condition> parsePrimary(Lexer& lx, const QString& st)
{
    if (lx.isSymbol("(")) {
        lx.take();
        auto c = parseOr(lx, st);
        lx.expectSymbol(")");
        return c;
    }
    auto c = std::make_unique<Condition>();
    c->column = lx.name("column");
    if (lx.isWord("is")) {
        lx.take();
        c->op = CompareOp::IsNull;
        if (lx.isWord("not")) {
            lx.take();
            c->op = CompareOp::IsNotNull;
        }
        lx.expectWord("null");
        return c;
    }
    // Any symbol is taken here, so a stray ( or * falls through to the final else rather than
    // failing the type check.
    const Token op = lx.take();
    if (op.type != Token::Symbol)
        throw statementError(st, QStringLiteral("Expected a comparison after %1.").arg(c->column));
    if (op.text == QLatin1String("="))
        c->op = CompareOp::Equal;
    else if (op.text == QLatin1String("<>") || op.text == QLatin1String("!="))
        c->op = CompareOp::NotEqual;
    else if (op.text == QLatin1String("<"))
        c->op = CompareOp::Less;
    else if (op.text == QLatin1String(">"))
        c->op = CompareOp::Greater;
    else if (op.text == QLatin1String("<="))
        c->op = CompareOp::LessEqual;
    else if (op.text == QLatin1String(">="))
        c->op = CompareOp::GreaterEqual;
    else
        throw statementError(st, QStringLiteral("Expected a comparison after %1.").arg(c->column));
    // Only a Number or Text token is accepted, so a column on the right, as in a = b, is rejected.
    const Token lit = lx.take();
    if (lit.type == Token::Number) {
        bool ok = false;
        const double d = lit.text.toDouble(&ok);
        if (!ok)
            throw statementError(st, QStringLiteral("Bad number %1.").arg(lit.text));
        c->literal = Variant::fromDouble(d);
    } else if (lit.type == Token::Text) {
        c->literal = Variant::fromString(lit.text);
    } else {
        throw statementError(st, QStringLiteral("Expected a number or a quoted text after %1.").arg(c->column));
    }
    return c;
}

// and binds tighter than or because each operand of an Or is a whole parseAnd chain, and both
// chains fold to the left: a=1 or b=2 and c=3 becomes Or(a=1, And(b=2, c=3)).
std::unique_ptr<Condition> parseAnd(Lexer& lx, const QString& st)
{
    auto left = parsePrimary(lx, st);
    while (lx.isWord("and")) {
        lx.take();
        auto node = std::make_unique<Condition>();
        node->kind = Condition::Kind::And;
        node->left = std::move(left);
        node->right = parsePrimary(lx, st);
        left = std::move(node);
    }
    return left;
}

std::unique_ptr<Condition> parseOr(Lexer& lx, const QString& st)
{
    auto left = parseAnd(lx, st);
    while (lx.isWord("or")) {
        lx.take();
        auto node = std::make_unique<Condition>();
        node->kind = Condition::Kind::Or;
        node->left = std::move(left);
        node->right = parseAnd(lx, st);
        left = std::move(node);
    }
    return left;
}

// The first case-insensitive match wins; no match is a statement error.
int columnIndex(const std::vector<ColumnInfo>& columns, const QString& name, const QString& st)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw statementError(st, QStringLiteral("Unknown column %1.").arg(name));
}

// GUID columns count as text, so they accept only quoted literals.
bool isTextType(DataTypeEnum t)
{
    return t == adVarWChar || t == adLongVarWChar || t == adGUID;
}

// Boolean counts as a number, so a literal -1 or 0 compares with the row's value through numberOf.
bool isNumberType(DataTypeEnum t)
{
    switch (t) {
    case adSmallInt: case adInteger: case adSingle: case adDouble: case adCurrency: case adBoolean:
    case adUnsignedTinyInt: case adNumeric: case adDecimal:
        return true;
    default:
        return false;
    }
}

// Walks the tree, setting columnIndex on each comparison and rewriting its literal into the
// column's type so matches can compare directly. A text column needs a quoted literal. A date
// column takes a date text, or a number that becomes the date with that serial. A number column
// takes a number or a numeric text, so '12' becomes the Double 12. Any other column type rejects
// every test except is null and is not null.
void bindCondition(Condition& c, const std::vector<ColumnInfo>& columns, const QString& st)
{
    if (c.kind != Condition::Kind::Compare) {
        bindCondition(*c.left, columns, st);
        bindCondition(*c.right, columns, st);
        return;
    }
    c.columnIndex = columnIndex(columns, c.column, st);
    if (c.op == CompareOp::IsNull || c.op == CompareOp::IsNotNull)
        return;
    const DataTypeEnum type = columns[size_t(c.columnIndex)].type;
    const bool literalIsText = c.literal.type() == VarType::String;
    const QString mismatch = QStringLiteral("Data type mismatch in criteria expression (%1).").arg(c.column);
    try {
        if (isTextType(type)) {
            if (!literalIsText)
                throw statementError(st, mismatch);
        } else if (type == adDate) {
            c.literal = literalIsText ? Variant::fromDate(c.literal.toDate())
                                      : Variant::fromDate({c.literal.toDouble()});
        } else if (isNumberType(type)) {
            c.literal = Variant::fromDouble(c.literal.toDouble());  // a numeric text converts, else 13
        } else {
            throw statementError(st, mismatch);
        }
    } catch (const RuntimeError& e) {
        if (e.number() == automation::errc::StatementError)
            throw;
        throw statementError(st, mismatch);
    }
}

int sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Booleans map to -1 for true and 0 for false, and dates map to their serial, so both compare
// numerically with a bound Double literal.
double numberOf(const Variant& v)
{
    switch (v.type()) {
    case VarType::Boolean: return v.toBoolean() ? -1.0 : 0.0;
    case VarType::Date: return v.toDate().serial;
    default: return v.toDouble();
    }
}

}  // namespace

// Reads the forms left to right with no backtracking. A count without an alias gets the fixed
// alias Expr1000. One trailing semicolon is allowed, and any other token left over is an error.
Statement parseStatement(const QString& text)
{
    Statement st;
    st.text = text;
    Lexer lx(text, text);
    lx.expectWord("select");
    if (lx.isSymbol("*")) {
        lx.take();
        st.kind = Statement::Kind::SelectAll;
    } else if (lx.isWord("count")) {
        lx.take();
        lx.expectSymbol("(");
        lx.expectSymbol("*");
        lx.expectSymbol(")");
        st.kind = Statement::Kind::Count;
        st.countAlias = QStringLiteral("Expr1000");
        if (lx.isWord("as")) {
            lx.take();
            st.countAlias = lx.name("column");
        }
    } else {
        throw statementError(text, QStringLiteral("Expected * or count(*) at \"%1\".").arg(lx.rest()));
    }
    lx.expectWord("from");
    st.table = lx.name("table");
    if (lx.isWord("where")) {
        lx.take();
        st.where = parseOr(lx, text);
    }
    if (lx.isWord("order")) {
        // Sorting the single count row is refused with an error.
        if (st.kind == Statement::Kind::Count)
            throw statementError(text, QStringLiteral("ORDER BY does not go with count(*)."));
        lx.take();
        lx.expectWord("by");
        for (;;) {
            OrderKey key;
            key.column = lx.name("column");
            if (lx.isWord("asc")) {
                lx.take();
            } else if (lx.isWord("desc")) {
                lx.take();
                key.descending = true;
            }
            st.orderBy.push_back(key);
            if (!lx.isSymbol(","))
                break;
            lx.take();
        }
    }
    if (lx.isSymbol(";"))
        lx.take();
    if (lx.peek().type != Token::End)
        throw statementError(text, QStringLiteral("Unexpected \"%1\".").arg(lx.rest()));
    return st;
}

// Must run on a parsed statement before its rows are filtered, because matches reads the column
// indexes set here; order keys on binary columns are refused.
void bindStatement(Statement& st, const std::vector<ColumnInfo>& columns)
{
    if (st.where)
        bindCondition(*st.where, columns, st.text);
    for (OrderKey& k : st.orderBy) {
        k.columnIndex = columnIndex(columns, k.column, st.text);
        const DataTypeEnum t = columns[size_t(k.columnIndex)].type;
        if (t == adLongVarBinary || t == adVarBinary)
            throw statementError(st.text, QStringLiteral("Cannot sort on the binary column %1.").arg(k.column));
    }
}

// Null and Empty sort before every value and equal each other. Otherwise, text on either side
// makes both compare as text without regard to case, bytes compare lexicographically, and two
// Currency values compare exactly on their scaled integers. Anything else goes through numberOf,
// so a true Boolean (-1) sorts before false (0).
int compareValues(const Variant& a, const Variant& b)
{
    const bool an = a.isNull() || a.isEmpty();
    const bool bn = b.isNull() || b.isEmpty();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (a.type() == VarType::String || b.type() == VarType::String)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    if (a.type() == VarType::ByteArray || b.type() == VarType::ByteArray) {
        const QByteArray x = a.toBytes(), y = b.toBytes();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.type() == VarType::Currency && b.type() == VarType::Currency) {
        const int64_t x = a.toCurrency().scaled, y = b.toCurrency().scaled;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return sign(numberOf(a) - numberOf(b));
}

// Only the null tests see Null or Empty; every other comparison on such a value is false, so x <>
// 5 returns no rows where x is Null.
bool matches(const Condition& c, const Row& row)
{
    switch (c.kind) {
    case Condition::Kind::And: return matches(*c.left, row) && matches(*c.right, row);
    case Condition::Kind::Or: return matches(*c.left, row) || matches(*c.right, row);
    case Condition::Kind::Compare: break;
    }
    const Variant& v = row[size_t(c.columnIndex)];
    const bool isNull = v.isNull() || v.isEmpty();
    if (c.op == CompareOp::IsNull)
        return isNull;
    if (c.op == CompareOp::IsNotNull)
        return !isNull;
    if (isNull)
        return false;
    // The row's value is on the left, so Less means value < literal; a Currency row value meets a
    // Double literal here and so compares through numberOf.
    const int r = compareValues(v, c.literal);
    switch (c.op) {
    case CompareOp::Equal: return r == 0;
    case CompareOp::NotEqual: return r != 0;
    case CompareOp::Less: return r < 0;
    case CompareOp::Greater: return r > 0;
    case CompareOp::LessEqual: return r <= 0;
    case CompareOp::GreaterEqual: return r >= 0;
    default: return false;
    }
}

}  // namespace adodb::jet
