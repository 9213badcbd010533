// Gallomer's grid manager, created by its registered name and driven by
// member id, against a recording stand-in for the grid: binding, refresh and
// teardown, layouts, events, navigation, find, the menu's commands, print
// and preview. Carrowel's class is the real one, created by Gallomer.
#include "grid_libraries.h"
#include "recording_grid.h"

#include "carrowel_ids.h"
#include "gallomer_ids.h"
#include "support/raised.h"
#include "support/scratch_file_system.h"

#include "adodb/persisted/persisted_xml.h"
#include "automation/variant_array.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolBar>

using namespace gallomer;
using namespace gridlibs;
using gridtest::RecordingGrid;
using testsupport::raised;

namespace {

// Each test has a manager whose events go to its log, and a recording grid reporting ten rows with
// row 0 current. It also has a recordset opened from a three-row persisted file in a temporary
// directory, and an empty layouts directory. The layouts path ends with a slash because the layout
// file name is appended to it directly.
class Gallomer : public ::testing::Test {
public:
    Gallomer()
    {
        manager = automation::createObject(kProgId, libs.registry());
        manager->connectEvents(kEventInterfaceId, events);
        grid->rowCount = 10;
        grid->currentRow = 0;
        std::vector<adodb::Row> rows;
        for (int i = 1; i <= 3; ++i)
            rows.push_back({Variant::fromLong(i)});
        // The recordset reads its rows from this file, so rewriting the file later changes what a
        // requery finds.
        adodb::persisted::writeFile(dir.filePath(QStringLiteral("rs.xml")), {{QStringLiteral("id"), adodb::adInteger}}, rows);
        rs->Open(dir.filePath(QStringLiteral("rs.xml")));
        layouts = dir.filePath(QStringLiteral("layouts")) + QLatin1Char('/');
        QDir().mkpath(layouts);
    }
    ~Gallomer() override
    {
        // Skipped when a test has released the manager itself.
        if (manager)
            manager->call(member::Destroy);
    }

    // Init takes the grid (or g), the recordset wrapped as an object, the layouts path, the layout
    // name Clienti, and whether a popup menu is made.
    void init(const QString& path, bool enable = true, std::shared_ptr<automation::Object> g = nullptr)
    {
        call(*manager, member::Init,
             {object(g ? g : grid), object(std::make_shared<gridex::RecordsetObject>(rs)), Variant(path),
              Variant(QStringLiteral("Clienti")), Variant::fromBoolean(enable)});
    }
    std::shared_ptr<automation::Dispatch> menuManager()
    {
        // The PopUpMenuManager property holds the Carrowel object the manager created. It is cast
        // back to Dispatch so its members can be called.
        return std::dynamic_pointer_cast<automation::Dispatch>(manager->get(member::PopUpMenuManager).toObject());
    }
    bool menuState(int32_t index)
    {
        return call(*menuManager(), carrowel::member::GetMenuState, {Variant::fromLong(index)}).toBoolean();
    }
    // Looks up the item on whichever menu form is alive, and returns nullptr when no menu was
    // made.
    QAction* menuItem(const char* name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmMenu"))
                return w->findChild<QAction*>(QString::fromLatin1(name));
        return nullptr;
    }
    // Each "1" entry in the log is one ShowData event raised by the manager.
    int showData() const { return int(events->seen.count(QStringLiteral("1"))); }
    void writeFile(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The user's layout file is the layouts path followed by the layout name.
    QString userFile() const { return layouts + QStringLiteral("Clienti"); }
    // The standard layout sits under Std with the same name. Its presence at Init decides whether
    // Restore is offered.
    QString stdFile() const { return layouts + QStringLiteral("Std/Clienti"); }

    // This is what the recording grid logs when a layout load finds no file to load. Readiness is
    // switched off, each of the three columns' edit kind is reset, three settings are applied, and
    // readiness is switched back on.
    static QStringList loadWithoutFile()
    {
        return {"GridReady 0", "c1.EditKind 0", "c2.EditKind 0", "c3.EditKind 0", "Setting 68030017 1",
                "Setting 6803004a 16565419", "Setting 6803000b 0", "GridReady 1"};
    }

    // Declared first, so it is removed last: after the recordset and the grid that use files
    // inside it.
    QTemporaryDir dir;
    Registered libs;
    std::shared_ptr<automation::Dispatch> manager;
    std::shared_ptr<EventLog> events = std::make_shared<EventLog>();
    std::shared_ptr<RecordingGrid> grid = std::make_shared<RecordingGrid>();
    std::shared_ptr<adodb::Recordset> rs = std::make_shared<adodb::Recordset>();
    QString layouts;
};

// ---------------------------------------------------------------------------
// Binding and lifecycle

TEST_F(Gallomer, FirstInitBindsLoadsPositionsAndShowsData)
{
    init(layouts);
    // The grid is bound to the recordset before the layout is loaded, and then placed on row 1
    // with row 1 at the top.
    QStringList expected = {"BoundRecordset rs", "PostBindCall"};
    expected += loadWithoutFile();
    expected += QStringList{"CurrentRow 1", "FirstVisibleRow 1"};
    EXPECT_EQ(grid->take(), expected);
    EXPECT_EQ(showData(), 1);
    EXPECT_TRUE(menuItem("mnuDelete")->isEnabled());
    EXPECT_TRUE(menuItem("mnuEdit")->isEnabled());
    EXPECT_EQ(grid->sinks.size(), 2u);  // the manager and its menu manager

    // A second Init keeps the current row and goes back to the saved first visible row.
    grid->firstVisibleRow = 7;
    for (auto* s : grid->sinks)
        s->AfterScroll();
    // The current row is moved to 4 so the test can show that the second Init leaves it there
    // instead of going back to row 1.
    grid->currentRow = 4;
    init(layouts);
    const QStringList again = grid->take();
    EXPECT_FALSE(again.contains(QStringLiteral("CurrentRow 1")));
    EXPECT_EQ(again.last(), QStringLiteral("FirstVisibleRow 7"));
    EXPECT_EQ(showData(), 2);
}

TEST_F(Gallomer, LayoutDirectoriesDecideTheRestoreItem)
{
    struct Case {
        const char* name;
        std::function<void(Gallomer&)> prepare;
        bool pathGiven;
        bool restoreEnabled;
    };
    // Restore is disabled only when the layouts directory exists but has no Std/Clienti. When the
    // path given does not exist at all, Restore stays enabled.
    const Case cases[] = {
        {"missing directory", [](Gallomer&) {}, false, true},
        {"no Std", [](Gallomer&) {}, true, false},
        {"Std without file", [](Gallomer& t) { QDir().mkpath(t.layouts + QStringLiteral("Std")); }, true, false},
        {"Std with file",
         [](Gallomer& t) {
             QDir().mkpath(t.layouts + QStringLiteral("Std"));
             t.writeFile(t.stdFile(), "standard");
         },
         true, true},
    };
    for (const Case& c : cases) {
        // Std is removed before each case, so each case builds only the directories it names.
        QDir(layouts + QStringLiteral("Std")).removeRecursively();
        c.prepare(*this);
        auto m = automation::createObject(kProgId, libs.registry());
        auto g = std::make_shared<RecordingGrid>();
        g->rowCount = 3;
        // A path that does not exist stands for a missing directory, and the layouts path stands
        // for a directory that is there.
        call(*m, member::Init, {object(g), object(std::make_shared<gridex::RecordsetObject>(rs)),
                                Variant(c.pathGiven ? layouts : dir.filePath(QStringLiteral("none/"))),
                                Variant(QStringLiteral("Clienti")), Variant::fromBoolean(true)});
        auto mm = std::dynamic_pointer_cast<automation::Dispatch>(m->get(member::PopUpMenuManager).toObject());
        EXPECT_EQ(menuItem("mnuRestoreLayout")->isEnabled(), c.restoreEnabled) << c.name;
        EXPECT_EQ(call(*mm, carrowel::member::GetMenuState, {Variant::fromLong(carrowel::RestoreLayoutIndex)}).toBoolean(),
                  c.restoreEnabled) << c.name;
        // A layout load, whose first entry is "GridReady 0", happens only when the directory
        // exists. The grid is still positioned on row 1 either way.
        EXPECT_EQ(g->log.contains(QStringLiteral("GridReady 0")), c.pathGiven) << c.name;
        EXPECT_TRUE(g->log.contains(QStringLiteral("CurrentRow 1"))) << c.name;
        call(*m, member::Destroy);
        EXPECT_EQ(QFile::exists(userFile()), c.pathGiven) << c.name;  // saved on Destroy when there is a directory
        // The user's file is removed so the next case starts without one.
        QFile::remove(userFile());
    }
}

TEST_F(Gallomer, EmptyRecordsetDisablesEditAndDeleteWithoutShowData)
{
    // With no rows, Init must not position the grid or raise ShowData.
    grid->rowCount = 0;
    init(layouts);
    EXPECT_FALSE(menuItem("mnuDelete")->isEnabled());
    EXPECT_FALSE(menuItem("mnuEdit")->isEnabled());
    // The items are turned off while the stored permissions stay True.
    EXPECT_TRUE(menuState(carrowel::CancellaIndex));
    EXPECT_TRUE(menuState(carrowel::ModificaIndex));
    EXPECT_EQ(showData(), 0);
    EXPECT_FALSE(grid->log.contains(QStringLiteral("CurrentRow 1")));
}

TEST_F(Gallomer, WithoutPopupMenuTheMenuCallsChangeNothing)
{
    grid->rowCount = 0;
    init(layouts, false);
    EXPECT_EQ(menuItem("mnuDelete"), nullptr);  // no menu was made
    // The False passed to Init reaches the menu manager as its Enabled value.
    EXPECT_FALSE(menuManager()->get(carrowel::member::Enabled).toBoolean());
    EXPECT_TRUE(menuState(carrowel::CancellaIndex));
    EXPECT_TRUE(menuState(carrowel::RestoreLayoutIndex));
    EXPECT_EQ(grid->sinks.size(), 1u);  // only the manager listens
}

TEST_F(Gallomer, RefreshKeepsThePlaceOrFallsBackToTheLastRow)
{
    init(layouts);
    // The recordset is on its third record before the refresh.
    rs->MoveNext();
    rs->MoveNext();
    grid->take();
    grid->currentRow = 8;
    grid->firstVisibleRow = 5;
    for (auto* s : grid->sinks)
        s->AfterScroll();  // the saved first visible row becomes 5
    // The grid now reports six rows and raises a row change whenever it is moved. The manager must
    // not answer that change with ShowData while Refresh runs.
    grid->rowCount = 6;
    grid->raiseRowChangeOnMove = true;
    // The rows change behind the recordset: the requery reads them again.
    adodb::persisted::writeFile(dir.filePath(QStringLiteral("rs.xml")), {{QStringLiteral("id"), adodb::adInteger}},
                                {{Variant::fromLong(1)}, {Variant::fromLong(2)}});
    call(*manager, member::Refresh);
    QStringList expected = {"RequeryCall", "Setting 68030008 1", "BoundRecordset same"};
    expected += loadWithoutFile();
    // The saved first visible row is restored first. The current row 8 does not exist among six
    // rows, so the last row, 6, is taken.
    expected += QStringList{"FirstVisibleRow 5", "CurrentRow 6"};
    EXPECT_EQ(grid->take(), expected);
    EXPECT_EQ(rs->RecordCount(), 2);  // requeried
    EXPECT_EQ(rs->AbsolutePosition(), 2);  // its place, or the last row when there are fewer now
    EXPECT_EQ(showData(), 2);  // Init's and Refresh's; the row change during Refresh is ignored

    // With no rows, Refresh positions nothing, turns off the edit items and raises no ShowData.
    grid->rowCount = 0;
    call(*manager, member::Refresh);
    EXPECT_FALSE(grid->take().join(QLatin1Char(',')).contains(QStringLiteral("CurrentRow")));
    EXPECT_FALSE(menuItem("mnuDelete")->isEnabled());
    EXPECT_EQ(showData(), 2);
}

TEST_F(Gallomer, DestroySavesUnbindsClosesAndRunsOnce)
{
    init(layouts);
    grid->take();
    call(*manager, member::Destroy);
    // The two text settings are blanked before the save and restored afterwards. The bracketed
    // pair is what they held at save time: empty here, and their own values when blanking fails
    // (see LayoutStepsThatFailAreSkipped).
    EXPECT_EQ(grid->take(),
              QStringList({"Setting 68030039 \"\"", "Setting 68030037 \"\"",
                           "SaveLayoutFile " + userFile() + " [|]", "Setting 68030039 \"Caption\"",
                           "Setting 68030037 \"No rows\"", "BoundRecordset Nothing"}));
    // Destroy also closes the recordset, and then unbinds the grid.
    EXPECT_EQ(rs->State(), adodb::adStateClosed);
    EXPECT_TRUE(grid->sinks.empty());
    EXPECT_EQ(menuItem("mnuDelete"), nullptr);  // the menu manager was destroyed
    // A second Destroy touches nothing, and the menu manager property stays empty.
    call(*manager, member::Destroy);
    EXPECT_TRUE(grid->take().isEmpty());
    EXPECT_FALSE(manager->get(member::PopUpMenuManager).toObject());
}

TEST_F(Gallomer, DestroyVisibilityDecidesTheSave)
{
    struct Case {
        bool visible;
        bool visibleFails;
        bool saves;
    };
    // A visible grid saves and a hidden one does not. When reading Visible fails, the layout is
    // still saved.
    for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, true}}) {
        auto m = automation::createObject(kProgId, libs.registry());
        auto g = std::make_shared<RecordingGrid>();
        // No recordset is passed, and the layout name L keeps these saves apart from the fixture's
        // own.
        call(*m, member::Init, {object(g), Variant::fromObject(nullptr), Variant(layouts), Variant(QStringLiteral("L")),
                                Variant::fromBoolean(true)});
        g->visible = c.visible;
        if (c.visibleFails)
            g->failing.insert(QStringLiteral("Visible"));
        g->take();
        call(*m, member::Destroy);
        EXPECT_EQ(g->take().join(QLatin1Char(',')).contains(QStringLiteral("SaveLayoutFile")), c.saves);
    }
}

TEST_F(Gallomer, DestroyOfANeverBoundManagerReturnsAndStaysDone)
{
    // Destroy before any Init marks the manager as done. The later Init still binds, but the
    // second Destroy tears nothing down and the recordset stays open.
    call(*manager, member::Destroy);
    init(layouts);  // bound after Destroy: not torn down again
    grid->take();
    call(*manager, member::Destroy);
    manager.reset();
    EXPECT_TRUE(grid->take().isEmpty());
    EXPECT_EQ(rs->State(), adodb::adStateOpen);
}

TEST_F(Gallomer, InitWithAnObjectThatIsNotAGridFailsQuietly)
{
    auto notAGrid = std::make_shared<gridex::RecordsetObject>(rs);
    // A recordset object stands where the grid belongs.
    init(layouts, true, notAGrid);
    // The failing row-count test leads into the rows branch.
    EXPECT_EQ(showData(), 1);
    // The recording grid was never touched.
    EXPECT_TRUE(grid->log.isEmpty());
    // None of these members raise to the caller, and none reach the real grid.
    call(*manager, member::Refresh);
    call(*manager, member::MoveRs, {Variant::fromLong(MoveNext)});
    call(*manager, member::SaveLayout);
    call(*manager, member::Destroy);
    EXPECT_FALSE(QFile::exists(userFile()));
    EXPECT_EQ(rs->State(), adodb::adStateOpen);  // Destroy returned at the empty-grid test
}

TEST_F(Gallomer, UnboundRowsComeFromTheArrayAndGoBack)
{
    // The first dimension, 1 to 5, is the value index and the second, 0 to 1, is the row. Each
    // cell holds "value/row".
    auto data = std::make_shared<automation::VariantArray>(
        std::vector<automation::VariantArray::Bounds>{{1, 5}, {0, 1}});
    for (int i = 1; i <= 5; ++i)
        for (int r = 0; r <= 1; ++r)
            data->set({i, r}, Variant(QStringLiteral("%1/%2").arg(i).arg(r)));
    // InitUnbound takes the grid, the array, the layouts path and the layout name U. It loads the
    // layout but neither positions the grid nor raises ShowData.
    call(*manager, member::InitUnbound, {object(grid), object(data), Variant(layouts), Variant(QStringLiteral("U"))});
    EXPECT_EQ(grid->take(), QStringList({"GridReady 0", "c1.EditKind 0", "c2.EditKind 0", "c3.EditKind 0",
                                         "Setting 68030017 1", "Setting 6803004a 16565419", "Setting 6803000b 0",
                                         "GridReady 1"}));
    EXPECT_EQ(showData(), 0);
    data->set({1, 0}, Variant(QStringLiteral("changed after")));  // InitUnbound kept a copy

    gridex::RowValues five(5), four(4);
    // Bookmark 2 reads row index 1 of the copy: Value(1) is "1/1" and Value(5) is "5/1". With four
    // values and bookmark 1, nothing is filled.
    grid->sinks.front()->UnboundReadData(2, Variant::fromLong(2), five);
    grid->sinks.front()->UnboundReadData(1, Variant::fromLong(1), four);
    EXPECT_EQ(five.Value(1).toString(), QStringLiteral("1/1"));
    EXPECT_EQ(five.Value(5).toString(), QStringLiteral("5/1"));
    EXPECT_TRUE(four.Value(1).isEmpty());
    // While the grid is not ready, a read leaves the values empty.
    grid->ready = false;
    gridex::RowValues notReady(5);
    grid->sinks.front()->UnboundReadData(1, Variant(), notReady);
    EXPECT_TRUE(notReady.Value(1).isEmpty());
    grid->ready = true;

    gridex::RowValues edited(5);
    for (int i = 1; i <= 5; ++i)
        edited.setValue(i, Variant(QStringLiteral("new%1").arg(i)));
    // Row 1 writes to row index 0 of the copy. Row 3 would be index 2, past the upper bound of 1,
    // so it is dropped and UBound(2) stays 1.
    grid->sinks.front()->UnboundWriteData(1, Variant(), edited);
    grid->sinks.front()->UnboundWriteData(3, Variant(), edited);  // beyond the array: not stored
    auto copy = std::dynamic_pointer_cast<automation::VariantArray>(manager->get(member::UnboundData).toObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->at({1, 0}).toString(), QStringLiteral("new1"));
    EXPECT_EQ(copy->at({5, 1}).toString(), QStringLiteral("5/1"));
    EXPECT_EQ(copy->UBound(2), 1);
    // The property hands out a copy each time, so changing it leaves the manager's array as it
    // was.
    copy->set({1, 0}, Variant(QStringLiteral("outside")));
    auto again = std::dynamic_pointer_cast<automation::VariantArray>(manager->get(member::UnboundData).toObject());
    EXPECT_EQ(again->at({1, 0}).toString(), QStringLiteral("new1"));

    // Refresh without a recordset: the requery step fails, the rest runs.
    grid->rowCount = 2;
    grid->currentRow = 2;
    call(*manager, member::Refresh);
    const QStringList refreshed = grid->take();
    EXPECT_TRUE(refreshed.contains(QStringLiteral("RequeryCall")));
    EXPECT_TRUE(refreshed.contains(QStringLiteral("CurrentRow 2")));

    // Destroy: no menu manager, no recordset; the layout is still saved.
    call(*manager, member::Destroy);
    // The layout is saved under the name U when the manager is destroyed.
    EXPECT_TRUE(QFile::exists(layouts + QStringLiteral("U")));
    // Errors of InitUnbound reach the caller: a value that is no object, an object that is no array.
    EXPECT_EQ(raised([&] { call(*manager, member::InitUnbound, {object(grid), Variant::fromLong(1), Variant(layouts), Variant("U")}); })
                  .number(),
              424);
    EXPECT_EQ(raised([&] { call(*manager, member::InitUnbound, {object(grid), object(grid), Variant(layouts), Variant("U")}); })
                  .number(),
              13);
}

// ---------------------------------------------------------------------------
// Layouts

TEST_F(Gallomer, SaveLoadAndRestoreLayouts)
{
    QDir().mkpath(layouts + QStringLiteral("Std"));
    writeFile(stdFile(), "standard");
    init(layouts);
    // The recording grid writes its own marker text on save, and logs whatever content it loads in
    // angle brackets.
    call(*manager, member::SaveLayout);
    grid->take();
    call(*manager, member::LoadLayout);
    EXPECT_EQ(grid->take(), QStringList({"GridReady 0", "LoadLayoutFile " + userFile() + " 0 <saved by the grid>",
                                         "Setting 68030017 1", "Setting 6803004a 16565419", "Setting 6803000b 0",
                                         "GridReady 1"}));
    // Restore copies Std/Clienti over the user's file and then loads the user's file, so the
    // loaded content is the standard's.
    call(*manager, member::RestoreLayout);
    EXPECT_EQ(grid->take().at(1), "LoadLayoutFile " + userFile() + " 0 <standard>");

    // The standard file gone: the user's file is simply loaded again.
    QFile::remove(stdFile());
    writeFile(userFile(), "mine");
    call(*manager, member::RestoreLayout);
    EXPECT_EQ(grid->take().at(1), "LoadLayoutFile " + userFile() + " 0 <mine>");
}

// A copy that does not fit on the disk keeps the user's file, which is then
// loaded as it was.
TEST_F(Gallomer, RestoreOnAFullDiskKeepsTheUsersFile)
{
    testsupport::ScratchFileSystem fs(testsupport::FullDisk::Tmpfs);  // a file-size limit where no tmpfs mounts
    layouts = fs.path() + QLatin1Char('/');
    QDir().mkpath(layouts + QStringLiteral("Std"));
    // 5000 bytes is more than the filled file system accepts, so the copy cannot complete.
    writeFile(stdFile(), QByteArray(5000, 's'));
    writeFile(userFile(), "mine");
    init(layouts);
    grid->take();
    // The disk is filled only after Init, so Init still finds Std/Clienti and enables Restore.
    fs.fill();
    call(*manager, member::RestoreLayout);
    EXPECT_EQ(grid->take().at(1), "LoadLayoutFile " + userFile() + " 0 <mine>");
}

// Whether Std/Clienti exists is decided at Init. Creating it afterwards does not make Restore act.
TEST_F(Gallomer, WithoutStdAtInitRestoreDoesNothingEvenLater)
{
    init(layouts);
    QDir().mkpath(layouts + QStringLiteral("Std"));
    writeFile(stdFile(), "standard");
    grid->take();
    call(*manager, member::RestoreLayout);
    EXPECT_TRUE(grid->take().isEmpty());
}

TEST_F(Gallomer, LayoutStepsThatFailAreSkipped)
{
    init(layouts);
    // Text settings and readiness changes now fail, and each failing step is skipped while the
    // rest of the step list runs.
    grid->failing = {QStringLiteral("setTextSetting"), QStringLiteral("setGridReady")};
    grid->take();
    call(*manager, member::SaveLayout);
    // Because blanking failed, the settings are saved with their values, and no readiness entries
    // appear.
    EXPECT_EQ(grid->take(), QStringList({"SaveLayoutFile " + userFile() + " [Caption|No rows]"}));
    call(*manager, member::LoadLayout);
    EXPECT_EQ(grid->take(), QStringList({"LoadLayoutFile " + userFile() + " 0 <saved by the grid>", "Setting 68030017 1",
                                         "Setting 6803004a 16565419", "Setting 6803000b 0"}));
}

// ---------------------------------------------------------------------------
// Events

TEST_F(Gallomer, EmptyCellsAreRefusedInColumnsOfKindsTwoToFive)
{
    init(layouts);
    for (int kind = 0; kind <= 6; ++kind) {
        for (const Variant& cell : {Variant(QStringLiteral("   ")), Variant::null(), Variant(QStringLiteral(" x "))}) {
            grid->columns[1]->kind = kind;
            grid->cells[2] = cell;
            gridex::CancelFlag cancel;
            grid->sinks.front()->BeforeColUpdate(1, 2, QStringLiteral("not read"), cancel);
            // Only " x " counts as filled. Blank text and null are both empty.
            const bool empty = !cell.isNull() && cell.toString() == QStringLiteral(" x ") ? false : true;
            // The update is cancelled only for an empty cell in a column whose kind is 2 to 5.
            EXPECT_EQ(cancel.Value, empty && kind >= 2 && kind <= 5) << kind;
        }
    }
}

TEST_F(Gallomer, HeaderClicksSwitchTheOrderOfThatColumnAlone)
{
    init(layouts);
    grid->take();
    // Each click clears the sort keys and adds one for the clicked column, using its 1-based
    // number. Clicking the same column again flips 1 to -1, and a different column starts at 1
    // again.
    grid->sinks.front()->ColumnHeaderClick(*grid->columns[0]);
    grid->sinks.front()->ColumnHeaderClick(*grid->columns[0]);
    grid->sinks.front()->ColumnHeaderClick(*grid->columns[2]);
    EXPECT_EQ(grid->take(), QStringList({"SortKeys.Clear", "SortKeys.Add 1 1 0", "SortKeys.Clear", "SortKeys.Add 1 -1 0",
                                         "SortKeys.Clear", "SortKeys.Add 3 1 0"}));
    // The column's own sortOrder is left unchanged.
    EXPECT_EQ(grid->columns[0]->sortOrder, 0);
}

TEST_F(Gallomer, RowChangesSelectTheRowAndShowDataBehindTheirGates)
{
    init(layouts);
    grid->take();
    auto* sink = grid->sinks.front();
    grid->currentRow = 4;
    struct Case {
        const char* name;
        bool ready;
        const char* failing;
        int32_t lastRow;
        bool acts;
    };
    // A change acts only when the grid is ready, both tests succeed, and the last row differs from
    // the current row 4.
    for (const Case& c : {Case{"not ready", false, "", 2, false}, Case{"no change", true, "", 4, false},
                          Case{"readiness test fails", true, "GridReady", 2, false},
                          Case{"current row test fails", true, "CurrentRow", 2, false},
                          Case{"real change", true, "", 2, true}}) {
        grid->ready = c.ready;
        grid->failing = {QString::fromLatin1(c.failing)};
        const int before = showData();
        sink->RowColChange(c.lastRow, 1);
        EXPECT_EQ(showData() - before, c.acts ? 1 : 0) << c.name;
        // When it acts, the whole of row 4 is selected across columns 0 to 3.
        EXPECT_EQ(grid->take(), c.acts ? QStringList({"SelStartColumn 0", "SelEndColumn 3", "RowSelected 4 1"}) : QStringList())
            << c.name;
    }
}

// ---------------------------------------------------------------------------
// Navigation, find, drop-down

TEST_F(Gallomer, MoveRsMovesTheGridAndTheRecordset)
{
    init(layouts);
    grid->rowCount = 3;
    grid->take();
    // Binding the recordset lets the manager test BOF and EOF before moving.
    grid->bound = rs;
    call(*manager, member::MoveRs, {Variant::fromLong(MoveLast)});
    call(*manager, member::MoveRs, {Variant::fromLong(MoveFirst)});
    // MoveLast and MoveFirst move the grid unconditionally, and the recordset ends on its first
    // record.
    EXPECT_EQ(grid->take(), QStringList({"GridMoveLast", "GridMoveFirst"}));
    EXPECT_EQ(rs->AbsolutePosition(), 1);

    rs->MoveNext();
    rs->MoveNext();  // on the last record: EOF is False
    // MoveNext on the last record still moves. At EOF it does not, MovePrevious moves, and the
    // unknown code 7 does nothing.
    call(*manager, member::MoveRs, {Variant::fromLong(MoveNext)});
    rs->MoveNext();  // at EOF
    call(*manager, member::MoveRs, {Variant::fromLong(MoveNext)});
    call(*manager, member::MoveRs, {Variant::fromLong(MovePrevious)});
    call(*manager, member::MoveRs, {Variant::fromLong(7)});
    EXPECT_EQ(grid->take(), QStringList({"GridMoveNext", "GridMovePrevious"}));

    // A failing BOF or EOF test still moves; an unbound grid does not move.
    grid->failing = {QStringLiteral("BoundRecordset")};
    call(*manager, member::MoveRs, {Variant::fromLong(MoveNext)});
    grid->failing.clear();
    grid->bound.reset();
    call(*manager, member::MoveRs, {Variant::fromLong(MoveNext)});
    call(*manager, member::MoveRs, {Variant::fromLong(MovePrevious)});
    // Only the move with the failing test reached the grid. The two moves on an unbound grid did
    // nothing.
    EXPECT_EQ(grid->take(), QStringList({"GridMoveNext"}));
}

TEST_F(Gallomer, FindAndAddDropDown)
{
    init(layouts);
    grid->take();
    // Empty text answers False without asking the grid.
    EXPECT_FALSE(call(*manager, member::Find, {Variant(QString()), Variant::fromInteger(2)}).toBoolean());
    EXPECT_TRUE(grid->take().isEmpty());
    EXPECT_TRUE(call(*manager, member::Find, {Variant(QStringLiteral("Ro")), Variant::fromInteger(2)}).toBoolean());
    // Find's result is the grid's own answer.
    grid->findResult = false;
    EXPECT_FALSE(call(*manager, member::Find, {Variant(QStringLiteral("Zz")), Variant::fromInteger(1)}).toBoolean());
    EXPECT_EQ(grid->take(), QStringList({"GridFind 2 0 Ro", "GridFind 1 0 Zz"}));

    auto dropDown = std::make_shared<RecordingGrid>();
    // AddDropDown makes the second grid act as a drop-down for column c2, and sets that column's
    // edit kind to 5.
    call(*manager, member::AddDropDown, {object(dropDown), Variant(QStringLiteral("c2")), Variant::fromInteger(3)});
    EXPECT_EQ(dropDown->take(), QStringList({"ActAsDropDown 1", "BoundColumnIndex c2", "ReplaceColumnIndex 3"}));
    EXPECT_EQ(grid->take(), QStringList({"c2.DropDownOption 0", "c2.EditKind 5", "c2.DropDownGrid"}));
    EXPECT_EQ(grid->columns[1]->dropDown, dropDown);
    // A column name the grid does not have raises 9.
    EXPECT_EQ(raised([&] { call(*manager, member::AddDropDown, {object(dropDown), Variant("nope"), Variant::fromInteger(1)}); })
                  .number(),
              9);
}

// ---------------------------------------------------------------------------
// The menu's commands, print and preview

TEST_F(Gallomer, MenuCommandsAreDispatched)
{
    QDir().mkpath(layouts + QStringLiteral("Std"));
    writeFile(stdFile(), "standard");
    init(layouts);
    grid->take();
    // Init's ShowData is cleared so only the menu's events remain.
    events->seen.clear();
    for (const char* item : {"mnuNew", "mnuEdit", "mnuDelete"})
        menuItem(item)->trigger();
    // New, Edit and Delete go to the host as events logged with their command, and the grid is not
    // touched.
    EXPECT_EQ(events->seen, QStringList({"2:0", "2:1", "2:2"}));
    EXPECT_TRUE(grid->take().isEmpty());

    menuItem("mnuSaveLayout")->trigger();
    EXPECT_TRUE(grid->take().join(QLatin1Char(',')).contains(QStringLiteral("SaveLayoutFile")));
    menuItem("mnuLoadLayout")->trigger();
    EXPECT_TRUE(grid->take().contains("LoadLayoutFile " + userFile() + " 0 <saved by the grid>"));
    menuItem("mnuRestoreLayout")->trigger();
    EXPECT_TRUE(grid->take().contains("LoadLayoutFile " + userFile() + " 0 <standard>"));

    struct Case {
        bool multi;
        int selected;
        bool flag;
    };
    // The print flag is True only for a multi-select grid with at least one selected item.
    for (const Case& c : {Case{false, 3, false}, Case{true, 0, false}, Case{true, 2, true}}) {
        grid->multiSelect = c.multi;
        grid->selectedItems = c.selected;
        menuItem("mnuPrint")->trigger();
        EXPECT_EQ(grid->take(), QStringList({"Print.ColumnHeaders 1", "Print.RepeatHeaders 1", "Print.PageNumbers 1",
                                             "Print.HeaderText 2", "Print.Orientation 0",
                                             QStringLiteral("GridPrint 1 %1").arg(c.flag)}));
        menuItem("mnuPreview")->trigger();
        EXPECT_EQ(grid->take().last(), QStringLiteral("GridPrintPreview grPrev %1").arg(c.flag));
    }
    EXPECT_EQ(events->seen.size(), 3);  // none of these reached the host

    // An error of a print started from the menu ends with the click.
    grid->failing = {QStringLiteral("GridPrint")};
    menuItem("mnuPrint")->trigger();
}

TEST_F(Gallomer, ReplacingTheMenuManager)
{
    init(layouts);
    auto first = menuManager();
    auto other = automation::createObject(carrowel::kProgId, libs.registry());
    call(*other, carrowel::member::Init, {object(grid), Variant::fromBoolean(true)});
    // A Carrowel object made outside the manager replaces the one the manager created.
    manager->putRef(member::PopUpMenuManager, object(other));
    EXPECT_EQ(menuManager(), other);
    events->seen.clear();
    first.reset();  // released by both: its menu goes
    menuItem("mnuNew")->trigger();
    // Only the new menu is alive, and its command still reaches the host through this manager.
    EXPECT_EQ(events->seen, QStringList({"2:0"}));
    // An object that is not a Carrowel manager is refused with 13.
    EXPECT_EQ(raised([&] { manager->putRef(member::PopUpMenuManager, object(grid)); }).number(), 13);
    call(*other, carrowel::member::Destroy);
}

TEST_F(Gallomer, PreviewFillsTheScreenAndClosesFromItsToolbar)
{
    init(layouts);
    grid->take();
    // Preview applies the same print settings as Print, except the orientation.
    call(*manager, member::PrintPreview);
    EXPECT_EQ(grid->take(), QStringList({"Print.ColumnHeaders 1", "Print.RepeatHeaders 1", "Print.PageNumbers 1",
                                         "Print.HeaderText 2", "GridPrintPreview grPrev 0"}));
    EXPECT_EQ(grid->printSettings.orientation, 1);  // previewing leaves the numeric option alone
    EXPECT_FALSE(grid->printSettings.headerTexts.value(2).isEmpty());

    QWidget* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmPreview") && w->isVisible())
            form = w;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Print Preview"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(form->size(), screen.size());
    EXPECT_LE((form->geometry().topLeft() - screen.topLeft()).manhattanLength(), 4);  // the platform's frame
    auto* preview = form->findChild<QWidget*>(QStringLiteral("grPrev"));
    EXPECT_EQ(preview->geometry(), form->rect());
    // The preview follows the form's size as the form is resized.
    form->resize(500, 300);
    EXPECT_EQ(preview->geometry(), QRect(0, 0, 500, 300));
    auto* toolbar = preview->findChild<QToolBar*>(QStringLiteral("toolbar"));
    QStringList texts;
    for (QAction* a : toolbar->actions())
        texts.append(a->text());
    EXPECT_EQ(texts, QStringList({"Page Set&up...", "&Print...", "&Close"}));
    EXPECT_EQ(toolbar->font().family(), QStringLiteral("Tahoma"));

    // A second preview reuses the open form.
    call(*manager, member::PrintPreview, {Variant::fromBoolean(true)});
    EXPECT_EQ(grid->take().last(), QStringLiteral("GridPrintPreview grPrev 1"));
    EXPECT_EQ(form->size(), screen.size());

    QPointer<QWidget> closed = form;
    // The close button schedules the form's deletion, and sending the deferred deletes carries it
    // out.
    QTest::mouseClick(toolbar->widgetForAction(preview->findChild<QAction*>(QStringLiteral("close"))), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    // After the close, a new preview opens exactly one form again.
    call(*manager, member::PrintPreview);
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        open += w->objectName() == QStringLiteral("frmPreview") && w->isVisible();
    EXPECT_EQ(open, 1);

    grid->failing = {QStringLiteral("GridPrintPreview")};
    // Called directly rather than from the menu, a failing preview raises 5 to the caller.
    EXPECT_EQ(raised([&] { call(*manager, member::PrintPreview); }).number(), 5);
}

}  // namespace
