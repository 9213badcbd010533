// The installer end to end with the shipped scripts and data files, as a user
// runs it: start-up, the connection test, the database with its objects and
// login, the standard tables loaded on entering phase 3, the demo tables,
// Finish. Then the database, the login and the log are checked.
#include "form_fixture.h"

#include "table_map.h"

#include "adodb/recordset.h"

#include <QDate>
#include <algorithm>

using namespace formtest;
using automation::VarType;
using automation::Variant;

namespace {

// The database name that the form shows by default and that the shipped scripts use.
const QString kDatabase = QStringLiteral("TeskDATA");

// One value as comparable text, whatever type the file or the server gave it.
QString normalized(const Variant& v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return QStringLiteral("<null>");
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal:
    // Every numeric type goes through double with 15 significant digits, so an integer from a file
    // and a decimal from the server compare equal: 3 and 3.0 both become "n:3".
    case VarType::Byte: return QStringLiteral("n:") + QString::number(v.toDouble(), 'g', 15);
    case VarType::Boolean: return v.toBoolean() ? QStringLiteral("b:1") : QStringLiteral("b:0");
    // A date is compared by its serial number, written with six decimals.
    case VarType::Date: return QStringLiteral("d:") + QString::number(v.toDate().serial, 'f', 6);
    case VarType::ByteArray: return QStringLiteral("x:") + QString::fromLatin1(v.toBytes().toHex());
    default: {
        QString s = v.toString();
        // Only trailing spaces are removed; leading spaces stay and count.
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);  // char(n) columns come back padded
        return QStringLiteral("s:") + s;
    }
    }
}

// Reads the recordset to its end, so it can be used only once per recordset. Fields before
// firstField are skipped, each row is joined with "|", and the rows are sorted so that file order
// and server order do not matter.
QStringList rowsOf(adodb::Recordset& rs, int firstField)
{
    QStringList rows;
    while (!rs.Eof()) {
        QStringList fields;
        for (int i = firstField; i < rs.Fields().Count(); ++i)
            fields.append(normalized(rs.Fields(i).Value()));
        rows.append(fields.join(QLatin1Char('|')));
        rs.MoveNext();
    }
    rows.sort();
    return rows;
}

// A table's data file, its mapping, and the number of records the file holds.
struct Expected {
    QString file;
    dunvale::TableMapping table;
    long records;
};

// Copies the shipped scripts and the standard data files, drops any database left by an earlier
// run and registers it to be dropped afterwards, writes an old log, and only then opens the
// window.
class EndToEndTest : public WindowFixture {
protected:
    void SetUp() override
    {
        copyShipped(dir, QStringLiteral("Script"));
        copyShipped(dir, QStringLiteral("TABSTD"));
        dropDatabase(kDatabase);
        databasesToDrop.append(kDatabase);
        // Start-up is expected to remove this earlier log.
        dir.write(QStringLiteral("Dunvale.log"), "a previous run\n");
        openWindow();
    }

    // Opens each listed table's XML file to learn its record count; lookupTable is dereferenced,
    // so every key in the list must have a mapping.
    std::vector<Expected> expectedTables(const std::vector<dunvale::TableListEntry>& list)
    {
        std::vector<Expected> out;
        for (const auto& item : list) {
            const QString file = dir.filePath(QStringLiteral("TABSTD/") + item.key + QStringLiteral(".XML"));
            adodb::Recordset rs;
            rs.Open(file);
            out.push_back({file, *dunvale::lookupTable(item.key), rs.RecordCount()});
        }
        return out;
    }

    // Builds the log lines expected for each table. A table with no records gets only its
    // "Installazione tabella" line.
    static QStringList tableLog(const std::vector<Expected>& tables)
    {
        QStringList lines;
        for (const Expected& e : tables) {
            lines.append(QStringLiteral("\tInstallazione tabella ") + e.table.table);
            if (e.records == 0)
                continue;
            lines.append(QStringLiteral("\tRecord da elaborare : ") + QString::number(e.records));
            lines.append(QStringLiteral("\tTabella ") + e.table.table + QStringLiteral(" installata correttamente"));
        }
        return lines;
    }

    // Every row must have the OK icon and the success text in subitem 2.
    void expectListDone(const char* name, int items)
    {
        auto* lv = child<widgets::ListView>(QString::fromLatin1(name));
        ASSERT_EQ(lv->itemCount(), items);
        for (int i = 0; i < items; ++i) {
            EXPECT_EQ(lv->smallIcon(i), QStringLiteral("OK")) << lv->itemKey(i).toStdString();
            EXPECT_EQ(lv->subItem(i, 2), QStringLiteral("Installazione eseguita correttamente"));
        }
    }
};

}  // namespace

TEST_F(EndToEndTest, FourPhasesInstallTheDatabase)
{
    // Start-up.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Dunvale.log"))));
    EXPECT_EQ(form->step(), 1);
    EXPECT_EQ(arrowRow(), 0);
    EXPECT_FALSE(enabled(QStringLiteral("cmdAvanti")));
    EXPECT_FALSE(shown(QStringLiteral("cmdIndietro")));
    EXPECT_EQ(child<QComboBox>(QStringLiteral("TxtServer"))->currentText(), serverName());
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtDataBase"))->text(), kDatabase);

    // Phase 1, Windows authentication.
    click(QStringLiteral("cmdTestConnStep1"));
    ASSERT_TRUE(form->step1Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    click(QStringLiteral("cmdAvanti"));
    ASSERT_EQ(form->step(), 2);

    // Phase 2: database, objects, login.
    click(QStringLiteral("cmdExec"));
    ASSERT_TRUE(form->step2Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    for (const char* img : {"ImgStep1", "ImgStep2", "ImgStep3"})
        EXPECT_EQ(imageKey(QString::fromLatin1(img)), QStringLiteral("OK")) << img;
    for (const char* counter : {"LblNTab", "LblNView", "LblNSp", "lblNVincoli", "LblNUser"})
        EXPECT_GT(label(QString::fromLatin1(counter))->text().toInt(), 0) << counter;
    EXPECT_EQ(summary(2), QStringLiteral("OK"));

    // Next: the 64 standard tables load at once.
    click(QStringLiteral("cmdAvanti"));
    ASSERT_EQ(form->step(), 3);
    ASSERT_TRUE(form->step3Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    expectListDone("LwTab", 64);
    EXPECT_EQ(summary(3), QStringLiteral("OK"));

    // Phase 4: the 32 demo tables.
    click(QStringLiteral("cmdAvanti"));
    ASSERT_EQ(form->step(), 4);
    click(QStringLiteral("cmdInstTab2"));
    ASSERT_TRUE(form->step4Ok()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    expectListDone("LwTab2", 32);
    ASSERT_EQ(boxes.shown.size(), 1) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("Operazione terminata"));
    EXPECT_FALSE(shown(QStringLiteral("cmdIndietro")));

    click(QStringLiteral("cmdFine"));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(boxes.shown.size(), 1);

    // Every table holds exactly the rows of its data file.
    const auto standard = expectedTables(dunvale::standardTableList());
    const auto demo = expectedTables(dunvale::demoTableList());
    auto db = openTrusted(kDatabase);
    qsizetype rowsCompared = 0;
    for (const auto* tables : {&standard, &demo}) {
        for (const Expected& e : *tables) {
            // When the server generated the first column, that column is left out on both sides of
            // the comparison.
            const int first = e.table.skipFirstField ? 1 : 0;
            adodb::Recordset file;
            file.Open(e.file);
            adodb::Recordset table;
            table.Open(QStringLiteral("Select * from ") + e.table.table, db.get(), adodb::adOpenStatic,
                       adodb::adLockReadOnly);
            const QStringList stored = rowsOf(table, first);
            EXPECT_EQ(stored.size(), e.records) << e.table.table.toStdString();
            EXPECT_EQ(stored, rowsOf(file, first)) << e.table.table.toStdString();
            rowsCompared += stored.size();
            // The generated column cannot be compared with the file, so it is checked only for one
            // distinct value per row.
            if (e.table.skipFirstField && e.records > 0) {
                // The server generated the first column: a distinct value on every row.
                const QString first = table.Fields(0).Name();
                EXPECT_EQ(scalar(*db, QStringLiteral("select count(distinct %1) from %2").arg(first, e.table.table))
                              .toDouble(),
                          double(e.records))
                    << e.table.table.toStdString();
            }
        }
    }

    // Guards against the loops passing while having compared almost nothing.
    EXPECT_GT(rowsCompared, 1000);

    // The product's login connects with its password.
    adodb::Connection login;
    // Logs in with the account that the shipped login script creates.
    EXPECT_NO_THROW(login.Open(QStringLiteral("Provider=SQLNCLI;Server=") + serverName() +
                               QStringLiteral(";Database=TeskDATA;Uid=BghoWJLX; Pwd=58140736;")));
    EXPECT_EQ(login.State(), adodb::adStateOpen);

    // The log, in order.
    const QStringList header = dir.logHeader();
    ASSERT_EQ(header.size(), 3);
    EXPECT_EQ(header[0], QStringLiteral("LOG INSTALLAZIONE DATABASE MERIDEL PRO"));
    EXPECT_TRUE(header[1].startsWith(QStringLiteral("OPERAZIONE ESEGUITA IL : "))) << header[1].toStdString();
    EXPECT_EQ(header[2], QString());
    const QStringList log = dir.logLines();
    ASSERT_GE(log.size(), 4);
    // Phase 2 first probes the database, which does not exist yet.
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("\tTestDB - error : "))) << log[2].toStdString();
    EXPECT_TRUE(log[2].contains(QStringLiteral("TeskDATA"))) << log[2].toStdString();
    const qsizetype phase2 = log.indexOf(QStringLiteral("\tFASE 2 - INSTALLAZIONE DATABASE"));
    const qsizetype step2 = log.indexOf(QStringLiteral("\tSTEP 2 TERMINATO CORRETTAMENTE"));
    ASSERT_EQ(phase2, 3);
    ASSERT_GT(step2, phase2);
    for (qsizetype i = phase2; i < step2; ++i)
        EXPECT_FALSE(log[i].contains(QStringLiteral("*** "))) << log[i].toStdString();
    // Phase 2's lines are copied from the log itself, because their content varies; they were
    // checked for error markers above. The rest of the expected log is built from the table lists.
    QStringList expected = {"\tFASE 1 - CONNESSIONE A SQL SERVER", "\tSTEP 1 TERMINATO CORRETTAMENTE", log[2]};
    expected += log.mid(phase2, step2 - phase2 + 1);
    expected.append(QStringLiteral("\tFASE 3 - INSTALLAZIONE TABELLE STANDARD"));
    expected += tableLog(standard);
    expected.append(QStringLiteral("\tSTEP 3 TERMINATO CORRETTAMENTE"));
    expected.append(QStringLiteral("\tFASE 4 - INSTALLAZIONE TABELLE DEMO"));
    expected += tableLog(demo);
    expected.append(QStringLiteral("\tSTEP 4 TERMINATO CORRETTAMENTE"));
    // The shared prefix is compared first, so that the first line that differs is reported with
    // its index before the sizes are checked.
    const qsizetype common = std::min(log.size(), expected.size());
    for (qsizetype i = 0; i < common; ++i)
        ASSERT_EQ(log[i], expected[i]) << "first difference at log line " << i;
    EXPECT_EQ(log.size(), expected.size());
}
