// One platform in a process that loads all five libraries: every singleton
// of the platform is defined by one binary of the process only, a recordset
// the host made is bound by Gallomer's manager into the host's grid, and
// the print-dialog service the host installs is the one the Print button of
// Gallomer's preview form asks.
#include "grid_libraries.h"

#include "carrowel_ids.h"
#include "gallomer_ids.h"
#include "support/pdf_printing.h"
#include "support/qt_printers.h"

#include "adodb/persisted/persisted_xml.h"
#include "adodb/recordset.h"
#include "automation/control_site.h"
#include "hosting/control.h"
#include "hosting/control_library.h"
#include "widgets/grid/grid_control.h"
#include "widgets/preview/preview_control.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <QToolBar>
#include <link.h>

using namespace gridlibs;

namespace {

// The binaries of this build loaded in the process: the test program, the
// platform's libraries and the plugins.
QStringList loadedBinaries()
{
    QStringList files{QCoreApplication::applicationFilePath()};
    // The main program is put in by hand because dl_iterate_phdr reports it with an empty name,
    // which the callback skips; paths are made canonical so that a library reached through a
    // symlink compares equal to the canonical plugin paths the test looks for.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // Returning 0 lets dl_iterate_phdr go on to the next loaded object.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<QStringList*>(out)->append(QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).canonicalFilePath());
            return 0;
        },
        &files);
    // Only files under the parent of the test program's folder count as this build's; with the
    // program in <build>/tests, that is <build>/. The trailing slash keeps a sibling such as
    // <build>2 from matching the prefix.
    const QString buildTree = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath() + QLatin1Char('/');
    QStringList ours;
    for (const QString& f : files)
        if (f.startsWith(buildTree) && !ours.contains(f))
            ours.append(f);
    return ours;
}

// The functions of `binary` (its whole symbol table, hidden ones too), demangled.
QStringList definedFunctions(const QString& binary)
{
    QProcess nm;
    // -C demangles the names, and --defined-only drops the symbols a binary merely uses, so a
    // library that only calls a singleton is not counted as defining it.
    nm.start(QStringLiteral(MERIDEL_NM), {QStringLiteral("-C"), QStringLiteral("--defined-only"), binary});
    nm.waitForFinished(60000);
    QStringList names;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // A line reads "address type name", and T or t marks code, global or local. section()
        // keeps everything after the second space, since demangled names hold spaces:
        // "0000000000012340 T adodb::ProviderRegistry::instance()" gives
        // "adodb::ProviderRegistry::instance()".
        if (parts.size() >= 3 && (parts[1] == QLatin1String("T") || parts[1] == QLatin1String("t")))
            names.append(line.section(QLatin1Char(' '), 2));
    }
    return names;
}

class OnePlatform : public ::testing::Test {
protected:
    OnePlatform()
    {
        automation::Registry registry = libs.registry();
        for (const char* library : {SORVANE_LIBRARY, LESTROW_LIBRARY, PINDREL_LIBRARY})
            registry.registerServer(QString::fromLocal8Bit(library));
        for (const char* control : {"Sorvane.ctlTextControl", "Lestrow.ctlTextControl", "Pindrel.ctlComboControl"}) {
            // Each control is created through the registry that knows the three servers and sits
            // on `form`; initNew starts it with no saved state.
            hosting::Control* c = hosting::createControl(QString::fromLatin1(control), site, &form, registry);
            c->initNew();
        }
        // The manager is made through the same registry as the controls, so it shares its list of
        // servers.
        manager = automation::createObject(gallomer::kProgId, registry);

        // Three rows (10, "row 1"), (20, "row 2") and (30, "row 3") are written as a persisted XML
        // file and opened into `rs`, the recordset made by the host.
        std::vector<adodb::Row> rows;
        for (int i = 1; i <= 3; ++i)
            rows.push_back({Variant::fromLong(i * 10), Variant(QStringLiteral("row %1").arg(i))});
        const QString file = dir.filePath(QStringLiteral("rows.xml"));
        adodb::persisted::writeFile(file, {{QStringLiteral("id"), adodb::adInteger}, {QStringLiteral("name"), adodb::adVarWChar}},
                                    rows);
        rs->Open(file);
        grid->resize(600, 300);
        grid->show();
        // The layouts folder has to exist before Init, which gets its path with a trailing slash.
        QDir().mkpath(dir.filePath(QStringLiteral("layouts")));
        call(*manager, gallomer::member::Init,
             {object(grid), object(std::make_shared<gridex::RecordsetObject>(rs)),
              Variant(dir.filePath(QStringLiteral("layouts")) + QLatin1Char('/')), Variant(QStringLiteral("Rows")),
              Variant::fromBoolean(true)});
    }
    ~OnePlatform() override
    {
        // Destroy lets the manager release the grid and recordset, and the service is cleared so
        // the PDF service installed by one test is not found by the next.
        call(*manager, gallomer::member::Destroy);
        preview::PrintDialogService::install(nullptr);
    }

    // Declared first, so it is destroyed last, after every member that may still hold its files.
    QTemporaryDir dir;
    Registered libs;
    automation::HostSite site;
    QWidget form;
    std::shared_ptr<automation::Dispatch> manager;
    std::shared_ptr<gridex::GridControl> grid = std::make_shared<gridex::GridControl>();
    std::shared_ptr<adodb::Recordset> rs = std::make_shared<adodb::Recordset>();
};

TEST_F(OnePlatform, EverySingletonIsDefinedOnce)
{
    const QStringList binaries = loadedBinaries();
    for (const char* plugin : {SORVANE_LIBRARY, LESTROW_LIBRARY, PINDREL_LIBRARY, CARROWEL_LIBRARY, GALLOMER_LIBRARY})
        EXPECT_TRUE(binaries.contains(QFileInfo(QString::fromLocal8Bit(plugin)).canonicalFilePath())) << plugin;

    // Each entry is matched as a prefix of the demangled name; the "(" after loadComponentLibrary
    // matches it whatever its parameters are.
    const QStringList singletons = {
        QStringLiteral("adodb::ProviderRegistry::instance()"),   // the providers
        QStringLiteral("preview::PrintDialogService::current()"),  // the print dialogs
        QStringLiteral("win::messageBoxService()"),                // the message boxes
        QStringLiteral("automation::loadComponentLibrary("),      // the libraries loaded
        QStringLiteral("gallomer::FrmPreview::instance()"),       // the preview form
    };
    // operator[] in the check below yields an empty list when no binary defines a singleton, so a
    // missing definition fails with a count of 0.
    std::map<QString, QStringList> definers;
    for (const QString& binary : binaries) {
        const QStringList functions = definedFunctions(binary);
        for (const QString& singleton : singletons)
            if (std::any_of(functions.begin(), functions.end(), [&](const QString& f) { return f.startsWith(singleton); }))
                definers[singleton].append(QFileInfo(binary).fileName());
    }
    for (const QString& singleton : singletons)
        EXPECT_EQ(definers[singleton].size(), 1) << singleton << " defined in " << definers[singleton].join(QStringLiteral(", "));
}

TEST_F(OnePlatform, TheHostsRecordsetIsBoundByGallomerAndItsServiceReachesThePreview)
{
    EXPECT_EQ(grid->BoundRecordset(), rs);
    EXPECT_EQ(grid->RowCount(), 3);
    // Zero-based: row 1, column 1 is the name of the second row written.
    EXPECT_EQ(grid->model()->text(1, 1), QStringLiteral("row 2"));

    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    auto dialogs = std::make_unique<testsupport::PdfPrintDialogs>(pdf);
    // The raw pointer stays valid only while the service is installed, that is until the fixture's
    // destructor installs nullptr.
    testsupport::PdfPrintDialogs* hostService = dialogs.get();
    preview::PrintDialogService::install(std::move(dialogs));

    call(*manager, gallomer::member::PrintPreview);
    QWidget* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmPreview") && w->isVisible())
            preview = w->findChild<QWidget*>(QStringLiteral("grPrev"));
    ASSERT_NE(preview, nullptr);
    // A print dialog of another copy of the service would wait for a user.
    bool otherDialog = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // mouseClick returns only after the click handler does, so a modal dialog opened there runs
    // its own event loop, in which this timer fires and closes it, recording that some other
    // dialog was shown.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            otherDialog = true;
            modal->close();
        }
    });
    watchdog.start(2000);
    auto* toolbar = preview->findChild<QToolBar*>(QStringLiteral("toolbar"));
    QTest::mouseClick(toolbar->widgetForAction(preview->findChild<QAction*>(QStringLiteral("print"))), Qt::LeftButton);
    EXPECT_FALSE(otherDialog);
    // The host's service must be asked exactly once, and its PDF must hold the three rows on a
    // single page.
    EXPECT_EQ(hostService->asked, 1);
    EXPECT_EQ(testsupport::pdfPages(pdf), 1);
    EXPECT_TRUE(testsupport::pdfPageText(pdf, 1).contains(QStringLiteral("row 3")));
}

}  // namespace
