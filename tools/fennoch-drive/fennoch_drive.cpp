// fennoch-drive [--register LIBRARY]... --mdb FILE [--database NAME] [--screenshots DIR]
// fennoch-drive [--register LIBRARY]... --install-only [--database NAME]
//
// --register records a control library in the class registry first (as its
// installer would), for the window's Access-path field.
// Installs the product database with Dunvale's engine (phases 1 and 2:
// empty tables) when the server lacks it, then opens the Fennoch window and
// drives it as a user would: the Access file chosen through the open-file
// dialog, the server COMPUTERNAME\SQLEXPRESS, the database picked from its
// list, both connection tests, the start tool, a run to its end. Message
// boxes are printed; each per-row prompt is answered with Ignore. Prints
// every table's final row of the list and the rows each destination table
// holds afterwards (the table list also after a run that failed). The same
// prompt 50 times in a row is answered with Abort. A failed connection test
// prints its pane's message. The Access path is given to the window as
// written: a relative one shows relative. With --screenshots, saves the
// window during and after the run as DIR/fennoch-running.png and
// DIR/fennoch-done.png.
#include "main_form.h"

#include "connection_layer.h"
#include "install_steps.h"
#include "install_log.h"
#include "module_state.h"
#include "silent_script_form.h"
#include "module1.h"
#include "transfer_list.h"
#include "merges.h"

#include "adodb/command.h"
#include "automation/registry.h"
#include "adodb/connection.h"
#include "adodb/recordset.h"
#include "widgets/button/command_button.h"
#include "widgets/inputs/input_controls.h"
#include "widgets/listview/list_view.h"
#include "widgets/toolbar/dock_toolbar.h"
#include "win/msgbox.h"
#include "win/services.h"
#include "win/system.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

namespace {

// Prints every box. A per-row prompt is answered with Ignore, unless the
// same prompt has come back kMaxRepeats times in a row: then with Abort, so
// that a step that fails for every row cannot keep the run going for ever.
class PrintedMessageBoxes final : public win::MessageBoxService {
public:
    static constexpr int kMaxRepeats = 50;

    int show(const win::MessageBoxRequest& request) override
    {
        std::printf("[%s] %s\n", qPrintable(request.title), qPrintable(QString(request.prompt).replace('\n', ' ')));
        std::fflush(stdout);
        if (request.buttons == win::vbAbortRetryIgnore) {
            const QString seen = request.title + QLatin1Char('\n') + request.prompt;
            m_repeats = seen == m_last ? m_repeats + 1 : 1;
            m_last = seen;
            if (m_repeats < kMaxRepeats)
                return win::vbIgnore;
            std::printf("(the same prompt %d times in a row: Abort)\n", m_repeats);
            m_repeats = 0;
            m_last.clear();
            return win::vbAbort;
        }
        m_repeats = 0;
        m_last.clear();
        const QList<int> results = request.results();
        return results.value(request.defaultButton, results.front());
    }

private:
    QString m_last;
    int m_repeats = 0;
};

class ChosenFile final : public win::FileDialogService {
public:
    explicit ChosenFile(QString path) : m_path(std::move(path)) {}
    QString showOpen(const win::OpenFileRequest&) override { return m_path; }

private:
    QString m_path;
};

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "fennoch-drive: %s\n", qPrintable(why));
    std::exit(1);
}

// Phases 1 and 2 of Dunvale's engine, when the database is missing.
void installIfMissing(const QString& server, const QString& database)
{
    const auto master = dunvale::Global::OpenSQLConn(dunvale::Global::kWindowsAuthTemplate, server, QString(),
                                                     QString(), QString());
    if (!master)
        fail(QStringLiteral("cannot connect to %1 (see Dunvale.log)").arg(server));
    adodb::Recordset found;
    adodb::Command probe;
    probe.setActiveConnection(master.get());
    probe.setCommandText(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    probe.Parameters().Append(adodb::Command::CreateParameter(QStringLiteral("name"), adodb::adVarWChar,
                                                              adodb::adParamInput, 128,
                                                              automation::Variant::fromString(database)));
    found.Open(probe, adodb::adOpenStatic, adodb::adLockReadOnly);
    if (!found.Eof()) {
        std::printf("database %s: present\n", qPrintable(database));
        return;
    }
    std::printf("database %s: missing, installing it with Dunvale's engine\n", qPrintable(database));
    dunvale::SilentScriptForm form;
    dunvale::Global::GetSQLVersion(true, server, QString(), QString());
    if (!dunvale::Global::CreateDataBase(*master, database, form) ||
        !dunvale::Global::InstallDbObjects(*master, database, form) ||
        !dunvale::Global::INSTALUSER(*master, database, form))
        fail(QStringLiteral("installing %1 failed (see %2)").arg(database, dunvale::Global::logFilePath()));
}

void settle()
{
    QTest::qWait(30);
}

// The text a connection pane shows about its last test.
QString paneMessage(const fennoch::Main& w, const char* label)
{
    const auto* message = w.findChild<QLabel*>(QString::fromLatin1(label));
    return message ? message->text().simplified() : QString();
}

void printTableList(const fennoch::Main& w)
{
    std::printf("\n%-28s %9s  %-12s %s\n", "Tabella", "N°Record", "Stato", "Tempo(sec)");
    const widgets::ListView& list = w.tableListView();
    for (int k = 0; k < list.itemCount(); ++k)
        std::printf("%-28s %9s  %-12s %s\n", qPrintable(list.itemText(k)), qPrintable(list.subItem(k, 1)),
                    qPrintable(list.subItem(k, 2)), qPrintable(list.subItem(k, 3)));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fennoch"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Drives the Fennoch window through a whole transfer."));
    parser.addHelpOption();
    const QCommandLineOption mdb(QStringLiteral("mdb"), QStringLiteral("The Access database."), QStringLiteral("file"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("The product database."),
                                      QStringLiteral("name"), QStringLiteral("TeskDATA"));
    const QCommandLineOption shots(QStringLiteral("screenshots"), QStringLiteral("Save pictures in DIR."),
                                   QStringLiteral("dir"));
    const QCommandLineOption installOnly(QStringLiteral("install-only"),
                                         QStringLiteral("Only install the database when it is missing."));
    const QCommandLineOption registerOption(QStringLiteral("register"), QStringLiteral("Register a control library."),
                                            QStringLiteral("library"));
    parser.addOptions({mdb, database, shots, installOnly, registerOption});
    parser.process(app);
    try {
        for (const QString& library : parser.values(registerOption))
            automation::Registry().registerServer(QFileInfo(library).absoluteFilePath());
    } catch (const automation::RuntimeError& e) {
        fail(e.description());
    }
    const QString server = win::computerName() + QStringLiteral("\\SQLEXPRESS");
    const QString dbName = parser.value(database);
    if (parser.isSet(installOnly)) {
        installIfMissing(server, dbName);
        return 0;
    }
    if (!parser.isSet(mdb))
        fail(QStringLiteral("--mdb is required"));
    const QString shotDir = parser.value(shots);
    if (!shotDir.isEmpty())
        QDir().mkpath(shotDir);

    PrintedMessageBoxes boxes;
    win::setMessageBoxService(&boxes);
    // The path as given: relative to the current folder, it shows so in the window.
    ChosenFile dialog(parser.value(mdb));
    win::setFileDialogService(&dialog);
    bool ended = false;
    win::setProgramEnd([&] { ended = true; });

    installIfMissing(server, dbName);

    fennoch::Main w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "fennoch-drive: the window was not exposed\n");
    settle();

    QTest::mouseClick(w.findChild<widgets::CommandButton*>(QStringLiteral("ZR_BUTTON1")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<widgets::CommandButton*>(QStringLiteral("cmdTestConnectionAcc")), Qt::LeftButton);
    if (!w.accessOk())
        fail(QStringLiteral("the Access connection test failed: ") + paneMessage(w, "lblMsgAcc"));
    std::printf("Access connection: %s\n", qPrintable(w.pathField().text()));

    auto* srv = w.findChild<widgets::EditableComboBox*>(QStringLiteral("TxtServer"));
    srv->setEditText(server);
    auto* db = w.findChild<widgets::EditableComboBox*>(QStringLiteral("TxtDataBase"));
    db->setFocus();
    w.TxtDataBase_GotFocus();
    const int i = db->findText(dbName);
    if (i < 0)
        fail(QStringLiteral("the database list lacks %1").arg(dbName));
    db->setCurrentIndex(i);
    emit db->activated(i);
    QTest::mouseClick(w.findChild<widgets::CommandButton*>(QStringLiteral("cmdTestConnection")), Qt::LeftButton);
    if (!w.sqlOk())
        fail(QStringLiteral("the SQL Server connection test failed: ") + paneMessage(w, "lblMsgSQL"));
    std::printf("SQL Server connection: %s, database %s\n", qPrintable(server), qPrintable(dbName));
    if (!w.toolbar().tool(QStringLiteral("tbStart")).enabled())
        fail(QStringLiteral("the start tool is not enabled"));

    // One picture while the run is copying (about half of the tables done).
    bool shotTaken = shotDir.isEmpty();
    QTimer during;
    during.setInterval(20);
    QObject::connect(&during, &QTimer::timeout, &w, [&] {
        const widgets::ListView& list = w.tableListView();
        int done = 0;
        for (int k = 0; k < list.itemCount(); ++k)
            done += list.smallIcon(k) == QLatin1String("OK") ? 1 : 0;
        if (!shotTaken && done >= 30) {
            shotTaken = true;
            w.grab().save(QDir(shotDir).filePath(QStringLiteral("fennoch-running.png")));
        }
    });
    during.start();
    auto* start = qobject_cast<QToolButton*>(w.toolbar().toolWidget(QStringLiteral("tbStart")));
    QTest::mouseClick(start, Qt::LeftButton);
    during.stop();
    if (!ended) {
        printTableList(w);
        fail(QStringLiteral("the run did not reach the end of the program"));
    }
    if (!shotDir.isEmpty()) {
        settle();
        w.grab().save(QDir(shotDir).filePath(QStringLiteral("fennoch-done.png")));
        std::printf("screenshots: %s\n", qPrintable(shotDir));
    }

    printTableList(w);

    std::printf("\nRows in %s after the run:\n", qPrintable(dbName));
    QStringList tables = fennoch::transferTables();
    tables << fennoch::pdcParmMerge().table << fennoch::mcMerge().table;
    for (const QString& t : tables) {
        const auto rs = fennoch::Module1::cnSql->Execute(QStringLiteral("Select count(*) as Tot from ") + t);
        std::printf("%-28s %9d\n", qPrintable(t), rs->Fields(QStringLiteral("Tot")).Value().toLong());
    }
    win::setProgramEnd({});
    win::setFileDialogService(nullptr);
    win::setMessageBoxService(nullptr);
    return 0;
}
