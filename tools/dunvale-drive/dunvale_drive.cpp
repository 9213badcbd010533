// dunvale-drive [--database NAME] [--keep-existing] [--screenshots DIR]
//
// Opens the Dunvale window and walks it through the four phases as a user
// would, clicking its buttons: the connection test with Windows
// authentication to COMPUTERNAME\SQLEXPRESS, the database installation (with
// "Cancella se esistente" ticked unless --keep-existing), the standard tables
// (loaded on entering phase 3), the demo tables, and Finish. Message boxes are
// printed and answered with their default button. With --screenshots, each
// phase's window is saved as DIR/dunvale-phaseN.png. Exits non-zero at the
// first phase that fails. The log stays in Dunvale.log beside the program.
#include "frm_dunvale.h"

#include "install_log.h"
#include "widgets/button/command_button.h"
#include "win/msgbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

namespace {

class PrintedMessageBoxes final : public win::MessageBoxService {
public:
    int show(const win::MessageBoxRequest& request) override
    {
        std::printf("[%s] %s\n", qPrintable(request.title), qPrintable(QString(request.prompt).replace('\n', ' ')));
        std::fflush(stdout);
        const QList<int> results = request.results();
        return results.value(request.defaultButton, results.front());
    }
};

class Driver {
public:
    Driver(dunvale::FrmDunvale& form, QString screenshots) : m_form(form), m_screenshots(std::move(screenshots)) {}

    void click(const char* name)
    {
        auto* b = m_form.findChild<widgets::CommandButton*>(QString::fromLatin1(name));
        if (!b || !b->isVisible() || !b->isEnabled())
            fail(QStringLiteral("the button %1 cannot be clicked").arg(QString::fromLatin1(name)));
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    void expect(bool ok, const QString& phase)
    {
        if (!ok)
            fail(phase + QStringLiteral(" did not succeed (see Dunvale.log)"));
        std::printf("%s: done\n", qPrintable(phase));
        std::fflush(stdout);
    }

    void shoot(int phase)
    {
        if (m_screenshots.isEmpty())
            return;
        settle();
        const QString path = QDir(m_screenshots).filePath(QStringLiteral("dunvale-phase%1.png").arg(phase));
        if (!m_form.grab().save(path))
            fail(QStringLiteral("cannot write ") + path);
        std::printf("screenshot: %s\n", qPrintable(path));
    }

    [[noreturn]] void fail(const QString& why)
    {
        std::fprintf(stderr, "dunvale-drive: %s\n", qPrintable(why));
        std::exit(1);
    }

private:
    static void settle() { QTest::qWait(50); }
    dunvale::FrmDunvale& m_form;
    QString m_screenshots;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dunvale"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Drives the Dunvale installer through its four phases."));
    parser.addHelpOption();
    QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database to install."),
                                QStringLiteral("name"), QStringLiteral("TeskDATA"));
    QCommandLineOption keep(QStringLiteral("keep-existing"),
                            QStringLiteral("Leave \"Cancella se esistente\" unticked."));
    QCommandLineOption shots(QStringLiteral("screenshots"), QStringLiteral("Save a picture of each phase in DIR."),
                             QStringLiteral("dir"));
    parser.addOptions({database, keep, shots});
    parser.process(app);

    PrintedMessageBoxes boxes;
    win::setMessageBoxService(&boxes);

    dunvale::FrmDunvale form;
    bool ended = false;
    form.setEndProgramHandler([&] { ended = true; });
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "dunvale-drive: the window was not exposed\n");

    Driver d(form, parser.value(shots));
    if (!parser.value(shots).isEmpty())
        QDir().mkpath(parser.value(shots));

    d.click("cmdTestConnStep1");
    d.expect(form.step1Ok(), QStringLiteral("Fase 1 - Connessione a SQL Server"));
    d.shoot(1);

    d.click("cmdAvanti");
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("txtDataBase"));
    name->setText(parser.value(database));
    form.findChild<QCheckBox*>(QStringLiteral("ChkDelDB"))->setChecked(!parser.isSet(keep));
    d.click("cmdExec");
    d.expect(form.step2Ok(), QStringLiteral("Fase 2 - Installazione database"));
    d.shoot(2);

    d.click("cmdAvanti");  // entering phase 3 loads the standard tables at once
    d.expect(form.step3Ok(), QStringLiteral("Fase 3 - Installazione tabelle standard"));
    d.shoot(3);

    d.click("cmdAvanti");
    d.click("cmdInstTab2");
    d.expect(form.step4Ok(), QStringLiteral("Fase 4 - Installazione dati demo"));
    d.shoot(4);

    d.click("cmdFine");
    if (!ended)
        d.fail(QStringLiteral("Finish did not end the program"));
    std::printf("log: %s\n", qPrintable(dunvale::Global::logFilePath()));
    win::setMessageBoxService(nullptr);
    return 0;
}
