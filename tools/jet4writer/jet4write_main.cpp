// jet4write: writes small Access (Jet 4) files for trying the tools by hand.
//   jet4write sample FILE.mdb      a few tables of every column type
//   jet4write rows FILE.mdb N      table T with N rows
#include "jet4_writer.h"

#include <QCoreApplication>
#include <QTextStream>

using automation::Variant;
using namespace jet4;

namespace {

void writeSample(const QString& path)
{
    Jet4Writer w;
    auto& ba19 = w.addTable(QStringLiteral("BA19_TIPOVALUTAZIONI"),
                            {{"BA19_ID", Jet4Type::Long, true}, {"BA19_DESCR", Jet4Type::Text, 50}});
    // An Empty value in the AutoNumber column takes the next number; the third row stores a Null
    // description.
    ba19.addRow({Variant(), "Standard"});
    ba19.addRow({Variant(), "Valutazione dell'impresa"});
    ba19.addRow({Variant(), Variant::null()});
    auto& mc = w.addTable(QStringLiteral("ZR33_MC"), {{"ZR33_TIPO", Jet4Type::Text, 10},
                                                     {"ZR33_CODICE", Jet4Type::Text, 20},
                                                     {"ZR33_PARAMETRO", Jet4Type::Text, 20},
                                                     {"ZR33_VALORE", Jet4Type::Double}});
    mc.addRow({"B", "02", "X", Variant::fromDouble(2.5)});
    mc.addRow({"A", "10", "Y", Variant::fromDouble(-1)});
    mc.addRow({"A", "02", "Z", Variant::null()});
    auto& all = w.addTable(QStringLiteral("TIPI"),
                           {{"ID", Jet4Type::Long, true}, {"SI", Jet4Type::Boolean}, {"B", Jet4Type::Byte},
                            {"I", Jet4Type::Integer}, {"C", Jet4Type::Currency}, {"S", Jet4Type::Single},
                            {"D", Jet4Type::Double}, {"T", Jet4Type::DateTime}, {"TX", Jet4Type::Text, 100},
                            {"M", Jet4Type::Memo}, {"O", Jet4Type::Ole}, {"G", Jet4Type::ReplicationId},
                            Jet4Column::numeric(QStringLiteral("N"), 18, 4)});
    // One value is given per column, in column order. "Perché l'€" contains a character above
    // 0xFF, so it is stored as UCS-2. The 5000-character memo is over the 1024-character
    // compression limit, so it becomes 10000 bytes in a chain of 3 long-value pages of up to 4076
    // bytes each. The 3 binary bytes stay inside the row, and -1234.5678 fits precision 18 at
    // scale 4.
    all.addRow({Variant(), Variant::fromBoolean(true), Variant::fromByte(200), Variant::fromInteger(-12345),
                Variant::fromCurrency({123456789}), Variant::fromSingle(1.5f), Variant::fromDouble(3.141592653589793),
                Variant::fromDate({36526.5}), "Perché l'€", QString(5000, QLatin1Char('m')),
                Variant::fromBytes(QByteArray("a\0b", 3)), "{12345678-9ABC-DEF0-1234-56789ABCDEF0}",
                Variant::fromDecimal(QStringLiteral("-1234.5678"))});
    // This row is all Null except an Empty ID, which takes the next AutoNumber; the Yes/No column
    // stores False.
    std::vector<Variant> nulls(13, Variant::null());
    nulls[0] = Variant();
    all.addRow(nulls);
    w.save(path);
}

void writeRows(const QString& path, long n)
{
    Jet4Writer w;
    auto& t = w.addTable(QStringLiteral("T"), {{"ID", Jet4Type::Long, true}, {"NOME", Jet4Type::Text, 50},
                                               {"VALORE", Jet4Type::Double}, {"DATA", Jet4Type::DateTime}});
    for (long i = 0; i < n; ++i)
        t.addRow({Variant(), QStringLiteral("Riga %1").arg(i), Variant::fromDouble(i * 0.25),
                  Variant::fromDate({40000.0 + double(i % 1000)})});
    w.save(path);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    try {
        // Only these two argument shapes are accepted; anything else prints the usage and returns
        // 2.
        if (args.size() == 3 && args[1] == QLatin1String("sample")) {
            writeSample(args[2]);
            return 0;
        }
        if (args.size() == 4 && args[1] == QLatin1String("rows")) {
            // toLong gives 0 for a non-numeric N, and any count of 0 or less writes table T with
            // no rows.
            writeRows(args[2], args[3].toLong());
            return 0;
        }
    } catch (const automation::RuntimeError& e) {
        err << e.what() << "\n";
        return 1;
    }
    err << "usage: jet4write sample FILE.mdb | jet4write rows FILE.mdb N\n";
    return 2;
}
