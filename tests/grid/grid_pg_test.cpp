// The real grid offscreen on the project's PostgreSQL instance: a table of
// the demo database bound through Gallomer's manager (sorting by header,
// find, the menu, layouts saved, loaded and restored from "Std", refresh,
// print to PDF and the preview), generated item lists (a refresh after every
// row is gone, a header sort that the recordset's current record follows),
// texts sorted without case alike on the server, in the recordset and in an
// unbound grid, and a table of a million rows.
#include "grid_libraries.h"

#include "carrowel_ids.h"
#include "gallomer_ids.h"
#include "support/pdf_printing.h"
#include "support/pg_test_env.h"
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"
#include "widgets/grid/grid_control.h"
#include "widgets/preview/preview_control.h"

#include "adodb/connection.h"
#include "adodb/persisted/persisted_xml.h"
#include "adodb/recordset.h"
#include "sampledb/script_batches.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolBar>

using namespace gridlibs;
namespace pg = testsupport::pg;

namespace {

const QString kShipped = QStringLiteral(MERIDEL_SHIPPED_DIR);
const QString kTable = QStringLiteral("ZR07_VALORIPDC");

class GridOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture";
        conn.Open(pg::trustedConnectionString(pg::serverByInstance(), db.name()));
        ASSERT_TRUE(dir.isValid());
    }

    std::shared_ptr<adodb::Recordset> open(const QString& sql)
    {
        auto rs = std::make_shared<adodb::Recordset>();
        rs->Open(sql, &conn, adodb::adOpenStatic, adodb::adLockReadOnly);
        return rs;
    }

    pg::ScratchDatabase db{QStringLiteral("grid")};
    adodb::Connection conn;
    QTemporaryDir dir;
};

// A grid on the screen under Gallomer's manager, as a host's list screen
// binds it, with what the tests read back.
class ManagedGrid : public GridOnServer {
protected:
    void SetUp() override
    {
        GridOnServer::SetUp();
        grid->resize(900, 500);
        grid->show();
        layouts = dir.filePath(QStringLiteral("layouts/"));
        QDir().mkpath(layouts + QStringLiteral("Std"));
        manager = automation::createObject(gallomer::kProgId, libs.registry());
        manager->connectEvents(gallomer::kEventInterfaceId, events);
    }
    void TearDown() override
    {
        if (manager)
            call(*manager, gallomer::member::Destroy);
        preview::PrintDialogService::install(nullptr);
    }

    void bind(const QString& sql, const QString& layoutName)
    {
        rs = open(sql);
        call(*manager, gallomer::member::Init,
             {object(grid), object(std::make_shared<gridex::RecordsetObject>(rs)), Variant(layouts), Variant(layoutName),
              Variant::fromBoolean(true)});
    }

    QString texts(int column) const
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out.append(grid->model()->text(r, column - 1));
        return out.join(QLatin1Char(','));
    }
    void clickHeader(const QString& key)
    {
        auto* header = grid->view()->horizontalHeader();
        const int section = grid->Column(key).ColumnIndex() - 1;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(section) + 4, 4));
    }
    QStringList arrangement()
    {
        QStringList out;
        for (int i = 1; i <= grid->ColumnCount(); ++i)
            out.append(QStringLiteral("%1@%2:%3").arg(grid->Column(i).Key()).arg(grid->Column(i).Position()).arg(grid->Column(i).Width()));
        return out;
    }
    QAction* menuItem(const char* name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmMenu"))
                return w->findChild<QAction*>(QString::fromLatin1(name));
        return nullptr;
    }

    Registered libs;
    QString layouts;
    std::shared_ptr<gridex::GridControl> grid = std::make_shared<gridex::GridControl>();
    std::shared_ptr<adodb::Recordset> rs;
    std::shared_ptr<automation::Dispatch> manager;
    std::shared_ptr<EventLog> events = std::make_shared<EventLog>();
};

// The demo table as the installer makes it: its statements from the shipped
// object script, its rows from its shipped data file.
class DemoTable : public ManagedGrid {
protected:
    void SetUp() override
    {
        ManagedGrid::SetUp();
        const QStringList scripts = QDir(kShipped + QStringLiteral("/Script")).entryList({QStringLiteral("TeskDATA*.SQL")});
        ASSERT_FALSE(scripts.isEmpty());
        int run = 0;
        for (const QString& batch : sampledb_test::scriptBatches(kShipped + QStringLiteral("/Script/") + scripts.first(), db.name())) {
            const QString s = batch.trimmed();
            if (s.startsWith(QStringLiteral("CREATE TABLE ") + kTable) || s.startsWith(QStringLiteral("ALTER TABLE ") + kTable)) {
                conn.Execute(s);
                ++run;
            }
        }
        ASSERT_GE(run, 1);
        adodb::Recordset source;
        source.Open(kShipped + QStringLiteral("/TABSTD/ZR07.XML"));
        adodb::Recordset target;
        target.Open(QStringLiteral("Select * from ") + kTable, &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
        while (!source.Eof()) {
            target.AddNew();
            for (int i = 0; i < source.Fields().Count(); ++i)
                target.Fields(i).setValue(source.Fields(i).Value());
            target.Update();
            source.MoveNext();
        }
        rows = db.scalar(QStringLiteral("select count(*) from ") + kTable).toInt();
        ASSERT_GT(rows, 20);
        bind(QStringLiteral("Select * from ") + kTable, QStringLiteral("ZR07"));
    }

    int rows = 0;
};

// A list of generated items: id, a code whose order is not the ids', a name
// that is Null for every seventh row.
class ItemList : public ManagedGrid {
protected:
    void makeItems(int count)
    {
        conn.Execute(QStringLiteral("create table items as select g as id, "
                                    "'C' || lpad(((g * 7919) % %1)::text, 7, '0') as code, "
                                    "case when g % 7 = 0 then null else 'item ' || g end as name "
                                    "from generate_series(1, %1) g")
                         .arg(count));
        conn.Execute(QStringLiteral("alter table items add primary key (id)"));
    }
};

TEST_F(DemoTable, BoundSortedFoundAndRefreshed)
{
    // Not across a reset (a sort, a refresh): Qt 6.4's tester fetches more
    // rows inside its own reset handler and then flags its own insertion.
    auto tester = std::make_unique<QAbstractItemModelTester>(grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(grid->RowCount(), rows);
    EXPECT_EQ(grid->CurrentRow(), 1);
    EXPECT_EQ(events->seen, QStringList({"1"}));  // ShowData
    EXPECT_EQ(grid->Column(QStringLiteral("zr07_conto")).ColumnKind(), gridex::ColumnKind::Text);
    EXPECT_EQ(grid->Column(QStringLiteral("zr07_dare")).ColumnKind(), gridex::ColumnKind::Number);
    EXPECT_TRUE(grid->view()->verticalHeader()->isHidden());  // forced by every layout load
    tester.reset();  // a sort reads the rows again: see the note above

    // Header clicks sort through the manager: ascending, then descending.
    const int conto = grid->Column(QStringLiteral("zr07_conto")).ColumnIndex();
    clickHeader(QStringLiteral("zr07_conto"));
    EXPECT_EQ(grid->model()->text(0, conto - 1), db.scalar(QStringLiteral("select min(zr07_conto) from ") + kTable));
    clickHeader(QStringLiteral("zr07_conto"));
    EXPECT_EQ(grid->model()->text(0, conto - 1), db.scalar(QStringLiteral("select max(zr07_conto) from ") + kTable));
    EXPECT_EQ(grid->Column(conto).SortOrder(), gridex::SortOrder::Descending);

    // Find.
    const QString target = db.scalar(QStringLiteral("select zr07_conto from %1 order by zr07_conto limit 1 offset 5").arg(kTable));
    EXPECT_FALSE(call(*manager, gallomer::member::Find, {Variant(QString()), Variant::fromInteger(int16_t(conto))}).toBoolean());
    EXPECT_TRUE(call(*manager, gallomer::member::Find, {Variant(target), Variant::fromInteger(int16_t(conto))}).toBoolean());
    EXPECT_EQ(grid->CellValue(int16_t(conto)).toString(), target);

    // Refresh after rows were deleted: the place is kept, or the last row taken.
    grid->setCurrentRow(rows);
    db.exec(QStringLiteral("delete from %1 where ctid in (select ctid from %1 limit 5)").arg(kTable));
    const qsizetype shown = events->seen.size();
    call(*manager, gallomer::member::Refresh);
    EXPECT_EQ(grid->RowCount(), rows - 5);
    EXPECT_EQ(grid->CurrentRow(), rows - 5);
    EXPECT_EQ(events->seen.size(), shown + 1);  // Refresh's ShowData; its own row moves raise none

    // Right button: the menu of the manager's menu manager.
    QTest::mousePress(grid->view()->viewport(), Qt::RightButton, {}, QPoint(30, 10));
    ASSERT_NE(menuItem("mnuNew"), nullptr);
    auto* menu = qobject_cast<QMenu*>(menuItem("mnuNew")->parent());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    call(*manager, gallomer::member::Destroy);
    EXPECT_EQ(rs->State(), adodb::adStateClosed);
    EXPECT_EQ(grid->ColumnCount(), 0);
}

TEST_F(ItemList, RefreshAfterEveryRowWasDeletedLeavesNoRowAndDisablesEditAndDelete)
{
    makeItems(990);
    bind(QStringLiteral("Select * from items order by id"), QStringLiteral("ITEMS"));
    call(*manager, gallomer::member::MoveRs, {Variant::fromLong(gallomer::MoveLast)});
    ASSERT_EQ(grid->CurrentRow(), 990);
    ASSERT_TRUE(menuItem("mnuDelete")->isEnabled());
    ASSERT_TRUE(menuItem("mnuEdit")->isEnabled());

    db.exec(QStringLiteral("delete from items"));  // another program empties the list
    const qsizetype shown = events->seen.size();
    call(*manager, gallomer::member::Refresh);
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->CurrentRow(), 0);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(menuItem("mnuDelete")->isEnabled());
    EXPECT_FALSE(menuItem("mnuEdit")->isEnabled());
    EXPECT_EQ(events->seen.size(), shown);  // no ShowData
}

TEST_F(ItemList, AfterAHeaderSortTheRecordsetStandsOnTheHighlightedRow)
{
    makeItems(3000);
    bind(QStringLiteral("Select * from items order by id"), QStringLiteral("ITEMS"));
    const int16_t idColumn = grid->Column(QStringLiteral("id")).ColumnIndex();
    const auto recordsetId = [&] { return rs->Fields(QStringLiteral("id")).Value().toLong(); };
    const auto highlightedId = [&] { return grid->CellValue(idColumn).toLong(); };
    const auto idAt = [&](const QString& orderBy, int offset) {
        return db.scalar(QStringLiteral("select id from items order by %1 limit 1 offset %2").arg(orderBy).arg(offset)).toLong();
    };

    const qsizetype shown = events->seen.size();
    clickHeader(QStringLiteral("code"));
    EXPECT_EQ(rs->Sort(), QStringLiteral("[code] ASC"));
    EXPECT_EQ(grid->CurrentRow(), 1);
    EXPECT_EQ(highlightedId(), idAt(QStringLiteral("code"), 0));
    EXPECT_EQ(recordsetId(), highlightedId());
    EXPECT_EQ(events->seen.size(), shown + 1);  // ShowData for the record now current

    call(*manager, gallomer::member::MoveRs, {Variant::fromLong(gallomer::MoveLast)});
    EXPECT_EQ(highlightedId(), idAt(QStringLiteral("code"), 2999));
    EXPECT_EQ(recordsetId(), highlightedId());
    call(*manager, gallomer::member::MoveRs, {Variant::fromLong(gallomer::MoveFirst)});
    EXPECT_EQ(highlightedId(), idAt(QStringLiteral("code"), 0));
    EXPECT_EQ(recordsetId(), highlightedId());

    const QString code = db.scalar(QStringLiteral("select code from items where id = 1234"));
    const int16_t codeColumn = grid->Column(QStringLiteral("code")).ColumnIndex();
    EXPECT_TRUE(call(*manager, gallomer::member::Find, {Variant(code), Variant::fromInteger(codeColumn)}).toBoolean());
    EXPECT_EQ(highlightedId(), 1234);
    EXPECT_EQ(recordsetId(), 1234);

    grid->setFirstVisibleRow(1);
    const QRect cell = grid->view()->visualRect(grid->model()->index(4, 0));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid->CurrentRow(), 5);
    EXPECT_EQ(highlightedId(), idAt(QStringLiteral("code"), 4));
    EXPECT_EQ(recordsetId(), highlightedId());

    // Descending by name: Nulls come last, as the grid always placed them.
    clickHeader(QStringLiteral("name"));
    clickHeader(QStringLiteral("name"));
    EXPECT_EQ(rs->Sort(), QStringLiteral("[name] DESC"));
    EXPECT_EQ(highlightedId(), idAt(QStringLiteral("name desc nulls last, id"), 0));
    call(*manager, gallomer::member::MoveRs, {Variant::fromLong(gallomer::MoveLast)});
    EXPECT_TRUE(rs->Fields(QStringLiteral("name")).Value().isNull());
    EXPECT_EQ(recordsetId(), highlightedId());
}

TEST_F(DemoTable, LayoutsSavedLoadedAndRestoredFromStd)
{
    // The standard layout: the account column first, narrow amounts.
    grid->Column(QStringLiteral("zr07_conto")).setPosition(1);
    grid->Column(QStringLiteral("zr07_dare")).setWidth(900);
    const QStringList standard = arrangement();
    grid->SaveLayoutFile(layouts + QStringLiteral("Std/ZR07"));

    // The user's own.
    grid->Column(QStringLiteral("zr07_anno")).setPosition(1);
    grid->Column(QStringLiteral("zr07_dare")).setWidth(2400);
    const QStringList mine = arrangement();
    call(*manager, gallomer::member::SaveLayout);
    grid->Column(QStringLiteral("zr07_saldo")).setPosition(1);
    ASSERT_NE(arrangement(), mine);
    call(*manager, gallomer::member::LoadLayout);
    EXPECT_EQ(arrangement(), mine);

    // No standard file at Init: the menu item stays disabled, the member still restores.
    EXPECT_FALSE(menuItem("mnuRestoreLayout")->isEnabled());
    call(*manager, gallomer::member::RestoreLayout);
    EXPECT_EQ(arrangement(), standard);
    QFile user(layouts + QStringLiteral("ZR07")), std(layouts + QStringLiteral("Std/ZR07"));
    ASSERT_TRUE(user.open(QIODevice::ReadOnly) && std.open(QIODevice::ReadOnly));
    EXPECT_EQ(user.readAll(), std.readAll());
}

TEST_F(DemoTable, PrintFromTheMenuAndPreviewFullScreen)
{
    auto dialogs = std::make_unique<testsupport::PdfPrintDialogs>(dir.filePath(QStringLiteral("zr07.pdf")));
    preview::PrintDialogService::install(std::move(dialogs));
    menuItem("mnuPrint")->trigger();
    const QString pdf = dir.filePath(QStringLiteral("zr07.pdf"));
    const int pages = testsupport::pdfPages(pdf);
    ASSERT_GE(pages, 1);
    const QString first = testsupport::pdfPageText(pdf, 1);
    EXPECT_TRUE(first.contains(QDate::currentDate().toString(Qt::ISODate))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("zr07_conto")));
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of %1").arg(pages)));

    call(*manager, gallomer::member::PrintPreview);
    QWidget* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmPreview") && w->isVisible())
            form = w;
    ASSERT_NE(form, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(form->size(), screen.size());
    EXPECT_LE((form->geometry().topLeft() - screen.topLeft()).manhattanLength(), 4);  // the platform's frame
    // The form is Gallomer's: its classes are reached by C++ type, not by Qt's meta-object.
    auto* preview = dynamic_cast<preview::PreviewControl*>(form->findChild<QWidget*>(QStringLiteral("grPrev")));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pageCount(), pages);
    QPointer<QWidget> alive = form;
    auto* toolbar = preview->findChild<QToolBar*>(QStringLiteral("toolbar"));

    // A print that fails is shown to the user, and the preview stays open.
    testsupport::ScriptedMessageBoxes boxes;
    preview::PrintDialogService::install(
        std::make_unique<testsupport::PdfPrintDialogs>(dir.filePath(QStringLiteral("missing/zr07.pdf"))));
    QTest::mouseClick(toolbar->widgetForAction(preview->findChild<QAction*>(QStringLiteral("print"))), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.shown.size(), 1);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(form->isVisible());

    QTest::mouseClick(toolbar->widgetForAction(preview->findChild<QAction*>(QStringLiteral("close"))), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(GridOnServer, MillionRowsShowTheFirstScreenAtOnce)
{
    conn.Execute(QStringLiteral("create table big as select g as id, 'row ' || g as name from generate_series(1, 1000000) g"));
    gridex::GridControl grid;
    grid.resize(600, 400);
    grid.show();
    grid.setBoundRecordset(open(QStringLiteral("Select * from big order by id")));
    grid.PostBindCall();
    QCoreApplication::processEvents();
    EXPECT_LE(grid.model()->rowCount(), 4 * gridex::GridModel::kFetchBlock);
    EXPECT_EQ(grid.RowCount(), 1000000);
    grid.setCurrentRow(10000);
    EXPECT_EQ(grid.CellValue(1).toLong(), 10000);
    EXPECT_EQ(grid.CellValue(2).toString(), QStringLiteral("row 10000"));
    EXPECT_LT(grid.model()->rowCount(), 20000);

    // Qt 6.4's tester checks the model as it stands; it takes a fetch made
    // while it handles an insertion for a nested change, so it is attached
    // once the rows are there.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(grid.model()->text(9999, 1), QStringLiteral("row 10000"));
}

namespace {

// Texts in mixed case, accented, equal but for case, and Nulls. The order
// without case compares case-folded code points, so accented letters come
// after "z" and "_" before "a"; ties keep the ids' order.
const std::vector<std::pair<int, const char*>> kNames = {
    {1, "Zeta"}, {2, "alfa"}, {3, nullptr}, {4, "Èrba"}, {5, "erba"}, {6, "Beta"}, {7, "ALFA"},
    {8, "èrba"}, {9, "eco"}, {10, nullptr}, {11, "b"}, {12, "Éco"}, {13, "_x"}, {14, "zz"}};

Variant nameValue(const char* name)
{
    return name ? Variant(QString::fromUtf8(name)) : Variant::null();
}

// Hands an unbound grid the rows of kNames: id, name.
struct NamesForUnboundGrid : gridex::GridEvents {
    void UnboundReadData(int32_t row, const Variant&, gridex::RowValues& values) override
    {
        values.setValue(1, Variant::fromLong(kNames[size_t(row - 1)].first));
        values.setValue(2, nameValue(kNames[size_t(row - 1)].second));
    }
};

QString idsOf(const gridex::GridControl& grid)
{
    QStringList ids;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        ids.append(grid.model()->text(r, 0));
    return ids.join(QLatin1Char(','));
}

QString idsOf(adodb::Recordset& rs)
{
    QStringList ids;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        ids.append(rs.Fields(0).Value().toString());
    return ids.join(QLatin1Char(','));
}

}  // namespace

TEST_F(GridOnServer, TextsSortWithoutCaseOnTheServerAsInTheRecordsetAndTheUnboundGrid)
{
    // The same names as char(n), varchar and text columns.
    conn.Execute(QStringLiteral("create table names (id integer primary key, code char(6), name varchar(12), note text)"));
    adodb::Recordset writer;
    writer.Open(QStringLiteral("Select * from names"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    for (const auto& [id, name] : kNames) {
        writer.AddNew();
        writer.Fields(0).setValue(Variant::fromLong(id));
        for (int i = 1; i <= 3; ++i)
            writer.Fields(i).setValue(nameValue(name));
        writer.Update();
    }
    std::vector<adodb::Row> rows;
    for (const auto& [id, name] : kNames)
        rows.push_back({Variant::fromLong(id), nameValue(name)});
    const QString xml = dir.filePath(QStringLiteral("names.xml"));
    adodb::persisted::writeFile(xml, {{QStringLiteral("id"), adodb::adInteger},
                                      {QStringLiteral("name"), adodb::adVarWChar, false, true, 12}}, rows);

    struct Case {
        int order;
        const char* ids;
    };
    for (const Case& c : {Case{gridex::SortOrder::Ascending, "3,10,13,2,7,11,6,9,5,1,14,4,8,12"},
                          Case{gridex::SortOrder::Descending, "12,4,8,14,1,5,9,6,11,2,7,13,3,10"}}) {
        const QString ids = QString::fromLatin1(c.ids);
        const QString direction = c.order == gridex::SortOrder::Ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");

        adodb::Recordset file;
        file.Open(xml);
        file.setSort(QStringLiteral("name") + direction);
        EXPECT_EQ(idsOf(file), ids) << "persisted XML" << direction;

        NamesForUnboundGrid names;
        gridex::GridControl unbound;
        unbound.advise(&names);
        unbound.setUnboundColumns({QStringLiteral("id"), QStringLiteral("name")});
        unbound.setItemCount(int(kNames.size()));
        unbound.SortKeysAdd(2, c.order, 0);
        EXPECT_EQ(idsOf(unbound), ids) << "unbound grid" << direction;
        unbound.unadvise(&names);

        for (const QString& column : {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("note")}) {
            auto rs = open(QStringLiteral("Select * from names"));
            rs->setSort(column + direction);
            EXPECT_EQ(idsOf(*rs), ids) << "Sort on the server: " << column << direction;

            // A header sort of a bound grid, as the grid manager makes it.
            gridex::GridControl bound;
            bound.setBoundRecordset(open(QStringLiteral("Select * from names")));
            bound.PostBindCall();
            bound.SortKeysClear();
            bound.SortKeysAdd(bound.Column(column).ColumnIndex(), c.order, 0);
            EXPECT_EQ(idsOf(bound), ids) << "bound grid: " << column << direction;
        }
    }
}

// Refuses empty quantities, as the grid manager's cell check does for numbers.
struct QuantityCheck : gridex::GridEvents {
    gridex::GridControl* grid = nullptr;
    bool refuseAll = false;
    void BeforeColUpdate(int32_t, int16_t column, const QString&, gridex::CancelFlag& cancel) override
    {
        cancel.Value = refuseAll || (column == 3 && grid->CellValue(3).isNull());
    }
};

TEST_F(GridOnServer, BoundCellsWriteTheRecordsetRow)
{
    conn.Execute(QStringLiteral("create table stock (id integer primary key, name varchar(20), qty integer not null)"));
    conn.Execute(QStringLiteral("insert into stock values (1, 'uno', 10), (2, 'due', 20), (3, 'tre', 30)"));
    gridex::GridControl grid;
    grid.show();
    QuantityCheck check;
    check.grid = &grid;
    grid.advise(&check);
    auto rs = std::make_shared<adodb::Recordset>();
    rs->Open(QStringLiteral("Select * from stock"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    grid.setBoundRecordset(rs);
    grid.PostBindCall();
    auto* model = grid.model();
    ASSERT_TRUE(model->flags(model->index(1, 2)).testFlag(Qt::ItemIsEditable));

    grid.setCurrentRow(2);
    EXPECT_TRUE(model->setData(model->index(1, 2), QStringLiteral("42")));
    EXPECT_TRUE(model->setData(model->index(1, 1), QStringLiteral("deux")));
    EXPECT_EQ(db.scalar(QStringLiteral("select name || ':' || qty from stock where id = 2")), QStringLiteral("deux:42"));
    EXPECT_EQ(model->text(1, 2), QStringLiteral("42"));
    EXPECT_EQ(grid.CellValue(1).toLong(), 2);

    // Refused by the check, and by the server (a duplicate key): the cell and the row stay.
    EXPECT_FALSE(model->setData(model->index(1, 2), QString()));
    EXPECT_FALSE(model->setData(model->index(1, 0), QStringLiteral("3")));
    EXPECT_EQ(model->text(1, 0), QStringLiteral("2"));
    check.refuseAll = true;
    EXPECT_FALSE(model->setData(model->index(1, 1), QStringLiteral("zwei")));
    EXPECT_EQ(db.scalar(QStringLiteral("select name || ':' || qty from stock where id = 2")), QStringLiteral("deux:42"));
    check.refuseAll = false;
    EXPECT_TRUE(model->setData(model->index(2, 2), QStringLiteral("31")));
    EXPECT_EQ(db.scalar(QStringLiteral("select qty from stock where id = 3")), QStringLiteral("31"));
    grid.unadvise(&check);

    // Rows deleted and added through the recordset reach the grid; so does a requery.
    auto tester = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rs->setAbsolutePosition(1);
    rs->Delete();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->text(0, 1), QStringLiteral("deux"));
    rs->AddNew();
    rs->Fields(0).setValue(Variant::fromLong(4));
    rs->Fields(1).setValue(Variant(QStringLiteral("quattro")));
    rs->Fields(2).setValue(Variant::fromLong(40));
    rs->Update();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->text(2, 1), QStringLiteral("quattro"));
    tester.reset();  // not across a reset: see MillionRowsShowTheFirstScreenAtOnce
    conn.Execute(QStringLiteral("insert into stock values (5, 'cinque', 50)"));
    rs->Requery();
    EXPECT_EQ(grid.RowCount(), 4);

    // A read-only recordset shows its cells read-only; a forward-only one cannot be bound.
    grid.setBoundRecordset(open(QStringLiteral("Select * from stock")));
    EXPECT_FALSE(model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    auto forward = std::make_shared<adodb::Recordset>();
    forward->Open(QStringLiteral("Select * from stock"), &conn, adodb::adOpenForwardOnly, adodb::adLockReadOnly);
    try {
        grid.setBoundRecordset(forward);
        ADD_FAILURE() << "a forward-only recordset was bound";
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), 7004);
    }
    EXPECT_EQ(grid.RowCount(), 4);  // the grid stays as it was
}

}  // namespace
