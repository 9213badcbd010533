// The grid control offscreen: bound and unbound rows, columns, sorting,
// selection and events, find, layouts, drop-down grids, print and preview.
#include "grid_fixture.h"

#include "support/qt_printers.h"
#include "support/raised.h"
#include "support/scripted_message_boxes.h"
#include "widgets/preview/preview_control.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace gridex;
using preview::PreviewControl;
using preview::PrintDialogService;
using namespace gridtest;
using testsupport::PdfPrintDialogs;
using testsupport::pdfPages;
using testsupport::pdfPageText;
using testsupport::raised;

namespace {

// Each test gets a 600x400 grid that is shown, so the view has real geometry for visualRect and
// for mouse clicks.
class GridTest : public ::testing::Test {
protected:
    GridTest()
    {
        grid.resize(600, 400);
        grid.show();
        // The listener is attached before any binding, so events raised while binding are recorded
        // too.
        grid.advise(&events);
    }
    // Binding is always a recordset followed by PostBindCall, done together here.
    void bind(int rows)
    {
        grid.setBoundRecordset(numberedRecordset(dir, rows));
        grid.PostBindCall();
    }
    // Takes a 1-based column index like the grid's API, converts it to the model's 0-based index,
    // and reads only the rows already fetched into the model.
    QStringList column(int columnIndex)
    {
        QStringList out;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            out.append(grid.model()->text(r, columnIndex - 1));
        return out;
    }
    // Takes a 1-based row and column and returns the cell centre in viewport coordinates, where
    // mouse events are sent.
    QPoint cellCentre(int row, int column)
    {
        return grid.view()->visualRect(grid.model()->index(row - 1, column - 1)).center();
    }

    // Members are destroyed in reverse order, so dir and its recordset files outlive grid.
    QTemporaryDir dir;
    GridControl grid;
    Recorder events;
};

TEST_F(GridTest, BoundRowsArriveAsTheViewNeedsThem)
{
    bind(1000);
    // The first block only; the whole count is known from the recordset.
    EXPECT_EQ(grid.model()->rowCount(), GridModel::kFetchBlock);
    // More rows are left to fetch.
    EXPECT_TRUE(grid.model()->canFetchMore(QModelIndex()));
    // Attached after the binding's reset: Qt 6.4's tester fetches more rows
    // inside its own reset handler and then flags its own insertion.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(grid.ColumnCount(), 4);
    EXPECT_EQ(grid.Column(1).Key(), QStringLiteral("id"));
    // Lookup by key ignores case: "NAME" finds "name" at index 2.
    EXPECT_EQ(grid.Column(QStringLiteral("NAME")).ColumnIndex(), 2);
    // Column kinds follow the field types: Long gives Integer, text gives Text, Double gives
    // Number and Date gives Date.
    EXPECT_EQ(grid.Column(1).ColumnKind(), ColumnKind::Integer);
    EXPECT_EQ(grid.Column(2).ColumnKind(), ColumnKind::Text);
    EXPECT_EQ(grid.Column(3).ColumnKind(), ColumnKind::Number);
    EXPECT_EQ(grid.Column(4).ColumnKind(), ColumnKind::Date);
    // Index 5 is past the four columns and the key "nope" does not exist; both raise 9.
    EXPECT_EQ(raised([&] { grid.Column(5); }).number(), 9);
    EXPECT_EQ(raised([&] { grid.Column(QStringLiteral("nope")); }).number(), 9);

    // RowCount is the recordset's full count, unlike the model's rowCount, which counts only
    // fetched rows.
    EXPECT_EQ(grid.RowCount(), 1000);
    EXPECT_EQ(grid.CurrentRow(), 1);
    // CellValue reads from the current row, here row 1.
    EXPECT_EQ(grid.CellValue(2).toString(), QStringLiteral("name 0001"));

    grid.setCurrentRow(700);  // fetches up to the row
    EXPECT_GE(grid.model()->rowCount(), 700);
    EXPECT_EQ(grid.CellValue(1).toLong(), 700);
    grid.GridMoveLast();
    EXPECT_EQ(grid.CurrentRow(), 1000);
    // Moving past the last row stays on it without raising, and the same holds at row 1 below.
    grid.GridMoveNext();
    EXPECT_EQ(grid.CurrentRow(), 1000);
    grid.GridMovePrevious();
    EXPECT_EQ(grid.CurrentRow(), 999);
    grid.GridMoveFirst();
    EXPECT_EQ(grid.CurrentRow(), 1);
    grid.GridMovePrevious();
    EXPECT_EQ(grid.CurrentRow(), 1);
    // A row past the count raises 380.
    EXPECT_EQ(raised([&] { grid.setCurrentRow(1001); }).number(), 380);

    grid.setFirstVisibleRow(50);
    EXPECT_EQ(grid.FirstVisibleRow(), 50);
    // Scrolling reports AfterScroll to the listener.
    EXPECT_TRUE(events.events.contains(QStringLiteral("AfterScroll")));

    // Unbinding with null empties rows and columns, and CurrentRow becomes 0.
    grid.setBoundRecordset(nullptr);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.ColumnCount(), 0);
    EXPECT_EQ(grid.CurrentRow(), 0);
}

TEST_F(GridTest, AnEmptyRecordsetBindsWithoutRows)
{
    // A recordset with zero rows still gives its four columns.
    bind(0);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.ColumnCount(), 4);
    // Moving on an empty grid neither raises nor adds rows.
    grid.GridMoveNext();
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST_F(GridTest, RowChangesReportTheRowBefore)
{
    bind(20);
    events.events.clear();
    grid.setCurrentRow(5);
    grid.GridMoveNext();
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(2, 2));
    // Each RowColChange carries the row that was left: 1 to 5 reports 1, 5 to 6 reports 5, and the
    // click to row 2 reports 6. MouseDown comes before the row change caused by the click.
    EXPECT_EQ(events.events, QStringList({"RowColChange 1", "RowColChange 5", "MouseDown 1 0", "RowColChange 6"}));
    EXPECT_EQ(grid.CurrentRow(), 2);
}

TEST_F(GridTest, MouseButtonsAndShiftStates)
{
    bind(5);
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    };
    // Right button with Shift reports 2 1, middle button with Control and Alt reports 4 6, and a
    // plain left button reports 1 0.
    for (const Case& c : {Case{Qt::RightButton, Qt::ShiftModifier, "MouseDown 2 1"},
                          Case{Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier, "MouseDown 4 6"},
                          Case{Qt::LeftButton, Qt::NoModifier, "MouseDown 1 0"}}) {
        events.events.clear();
        // Press and release are sent apart with the modifiers held. The check uses contains
        // because a click may also log a row change.
        QTest::mousePress(grid.view()->viewport(), c.button, c.modifiers, cellCentre(3, 1));
        QTest::mouseRelease(grid.view()->viewport(), c.button, c.modifiers, cellCentre(3, 1));
        EXPECT_TRUE(events.events.contains(QString::fromLatin1(c.expected))) << c.expected;
    }
}

TEST_F(GridTest, BoundSortKeysSortTheRecordsetAndTheHeaderReportsClicks)
{
    bind(300);
    auto rs = grid.BoundRecordset();
    grid.setCurrentRow(3);
    // Counts model resets, to prove the rows are read again only once.
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    events.events.clear();
    grid.SortKeysClear();
    grid.SortKeysAdd(1, SortOrder::Descending, 0);
    EXPECT_EQ(resets.size(), 1);  // the rows are read again once
    // The key becomes a Sort string on the recordset, with the field name in brackets.
    EXPECT_EQ(rs->Sort(), QStringLiteral("[id] DESC"));
    EXPECT_LE(grid.model()->rowCount(), 2 * GridModel::kFetchBlock);  // rows shown as the view asks
    // Descending by id puts 300 first.
    EXPECT_EQ(column(1).mid(0, 3), QStringList({"300", "299", "298"}));
    EXPECT_EQ(grid.Column(1).SortOrder(), SortOrder::Descending);
    EXPECT_EQ(grid.Column(2).SortOrder(), SortOrder::None);
    // The header's sort indicator sits on section 0, which is grid column 1.
    EXPECT_EQ(grid.view()->horizontalHeader()->sortIndicatorSection(), 0);
    // The first row is current, in the grid and in the recordset, and
    // listeners hear of the change of row.
    EXPECT_EQ(grid.CurrentRow(), 1);
    // The grid's first row and the recordset's position both hold id 300.
    EXPECT_EQ(grid.CellValue(1).toLong(), 300);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(rs->Fields(0).Value().toLong(), 300);
    // Only one row change is logged, and it reports 0 rather than the row 3 set before the sort.
    EXPECT_EQ(events.events, QStringList({"RowColChange 0"}));
    QCoreApplication::processEvents();  // the clear's own pass finds the order in place
    EXPECT_EQ(resets.size(), 1);

    // By text or by value alike, a bound grid is sorted by its recordset.
    grid.SortKeysClear();
    // Sorting by the padded name text gives the same order as ids, 1 then 2.
    grid.SortKeysAdd(2, SortOrder::Ascending, 1);
    EXPECT_EQ(column(1).mid(0, 2), QStringList({"1", "2"}));
    // The earlier key on column 1 is gone after the clear.
    EXPECT_EQ(grid.Column(1).SortOrder(), SortOrder::None);
    // An order passed as the number 2 is rejected with 380.
    EXPECT_EQ(raised([&] { grid.SortKeysAdd(1, 2, 0); }).number(), 380);

    // Clearing alone gives the recordset's own order back once the caller is done.
    grid.SortKeysClear();
    EXPECT_EQ(grid.Column(2).SortOrder(), SortOrder::None);
    // The clear's deferred pass runs only when events are processed; only after that is the
    // recordset's Sort empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(rs->Sort(), QString());
    EXPECT_EQ(column(1).mid(0, 2), QStringList({"1", "2"}));

    // A Sort set on the recordset shows in the grid's keys.
    rs->setSort(QStringLiteral("amount DESC"));
    grid.model()->fetchUpTo(2);  // as the view does when it next lays out its rows
    // The grid reads its keys back from the Sort text: "amount DESC" marks column 3 descending.
    EXPECT_EQ(grid.Column(3).SortOrder(), SortOrder::Descending);
    EXPECT_EQ(column(1).mid(0, 2), QStringList({"300", "299"}));

    events.events.clear();
    const auto* header = grid.view()->horizontalHeader();
    // Clicks 5 pixels inside header section 2, the amount column.
    QTest::mouseClick(grid.view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, 5));
    // The click logs only ColumnHeaderClick, with the column key.
    EXPECT_EQ(events.events, QStringList({"ColumnHeaderClick amount"}));
    EXPECT_EQ(column(1).mid(0, 2), QStringList({"300", "299"}));  // a click alone does not sort
}

TEST_F(GridTest, UnboundSortKeysReorderTheRowsInTheGrid)
{
    // The tester is attached before any columns exist, so it checks every change from an empty
    // model.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // An empty code is given as Null, and the codes mix upper and lower case.
    const QStringList codes = {"b", "C", "a", "", "d"};
    events.read = [&](int32_t row, RowValues& values) {
        values.setValue(1, codes[row - 1].isEmpty() ? Variant::null() : Variant(codes[row - 1]));
        values.setValue(2, Variant::fromLong(row));
    };
    grid.setUnboundColumns({QStringLiteral("code"), QStringLiteral("n")});
    grid.setItemCount(5);
    // Row 2 holds "C", and it should stay current through the sort.
    grid.setCurrentRow(2);
    grid.SortKeysClear();
    grid.SortKeysAdd(1, SortOrder::Ascending, 1);
    EXPECT_EQ(column(1), QStringList({"", "a", "b", "C", "d"}));  // Null first, texts without case
    EXPECT_EQ(grid.CellValue(1).toString(), QStringLiteral("C"));  // the current row stays current
    // Keys add up. Because every code differs, the second key only breaks ties, so n keeps the
    // code order: rows "", a, b, C, d are 4 3 1 2 5.
    grid.SortKeysAdd(2, SortOrder::Descending, 0);
    EXPECT_EQ(column(2), QStringList({"4", "3", "1", "2", "5"}));
    EXPECT_EQ(grid.Column(1).SortOrder(), SortOrder::Ascending);
}

TEST_F(GridTest, FindSearchesFromTheNextRowAndWraps)
{
    bind(30);
    grid.setCurrentRow(10);
    // The search starts after the current row 10. Rows 11 to 30 do not begin with the text, so it
    // wraps to row 1; case is ignored.
    EXPECT_TRUE(grid.GridFind(2, 0, QStringLiteral("NAME 000")));
    EXPECT_EQ(grid.CurrentRow(), 1);  // rows 1-9 begin so; 11.. do not: wrapped
    // From row 1 the next match is row 2.
    EXPECT_TRUE(grid.GridFind(2, 0, QStringLiteral("name 000")));
    EXPECT_EQ(grid.CurrentRow(), 2);
    EXPECT_TRUE(grid.GridFind(1, 2, QStringLiteral("25")));
    EXPECT_EQ(grid.CurrentRow(), 25);
    EXPECT_TRUE(grid.GridFind(2, 1, QStringLiteral("0030")));
    EXPECT_EQ(grid.CurrentRow(), 30);
    // No match returns false and leaves the current row as it was.
    EXPECT_FALSE(grid.GridFind(2, 0, QStringLiteral("zzz")));
    EXPECT_EQ(grid.CurrentRow(), 30);
    // There is no column 9, so 9 is raised.
    EXPECT_EQ(raised([&] { grid.GridFind(9, 0, QStringLiteral("x")); }).number(), 9);
}

TEST_F(GridTest, SelectionOfWholeRows)
{
    bind(10);
    // Any selection left from binding is cleared first, so the counts below start from zero.
    grid.view()->clearSelection();
    grid.setMultiSelect(true);
    grid.setSelStartColumn(0);
    // With the columns spanning the whole width, each selected row covers all four cells: two rows
    // give 8 indexes.
    grid.setSelEndColumn(grid.ColumnCount());
    grid.setRowSelected(2, true);
    grid.setRowSelected(4, true);
    EXPECT_EQ(grid.SelectedItemsCount(), 2);
    EXPECT_EQ(grid.view()->selectionModel()->selectedIndexes().size(), 8);
    grid.setRowSelected(2, false);
    EXPECT_EQ(grid.SelectedItemsCount(), 1);

    grid.setMultiSelect(false);
    grid.setRowSelected(6, true);
    // In single selection, selecting row 7 replaces row 6.
    grid.setRowSelected(7, true);
    EXPECT_EQ(grid.SelectedItemsCount(), 1);
}

TEST_F(GridTest, UnboundRowsComeFromTheHostAndEditsGoBack)
{
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<std::vector<QString>> data = {{"a1", "1"}, {"a2", "2"}, {"a3", "3"}};
    QList<int> asked;
    // Each read fills every column of the requested row; asked records which rows the grid asked
    // for.
    events.read = [&](int32_t row, RowValues& values) {
        asked.append(row);
        for (int i = 1; i <= values.Count(); ++i)
            values.setValue(i, Variant(data[size_t(row - 1)][size_t(i - 1)]));
    };
    QList<QStringList> written;
    // Logs each written value, with Null shown as NULL, and stores it back in data for later
    // reads.
    events.write = [&](int32_t row, RowValues& values) {
        QStringList got;
        for (int i = 1; i <= values.Count(); ++i)
            got.append(values.Value(i).isNull() ? QStringLiteral("NULL") : values.Value(i).toString());
        written.append(got);
        for (int i = 1; i <= values.Count(); ++i)
            data[size_t(row - 1)][size_t(i - 1)] = values.Value(i).isNull() ? QString() : values.Value(i).toString();
    };
    grid.setUnboundColumns({QStringLiteral("code"), QStringLiteral("qty")});
    // An Integer column makes entries go through number checking.
    grid.Column(2).setColumnKind(ColumnKind::Integer);
    grid.setItemCount(3);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(column(1), QStringList({"a1", "a2", "a3"}));
    EXPECT_EQ(column(2), QStringList({"1", "2", "3"}));
    // At least the first and last rows were read to fill the model.
    EXPECT_TRUE(asked.contains(1) && asked.contains(3));

    // The check reads the new value through CellValue; cancelling keeps the old one.
    grid.setCurrentRow(2);
    QStringList seen;
    bool cancel = true;
    events.check = [&](CancelFlag& flag) {
        seen.append(grid.CellValue(2).isNull() ? QStringLiteral("NULL") : grid.CellValue(2).toString());
        flag.Value = cancel;
    };
    const QModelIndex qty = grid.model()->index(1, 1);
    // A blank entry in an Integer column becomes Null, and the check sees NULL. Cancelling makes
    // setData return false, writes nothing and keeps the text "2".
    EXPECT_FALSE(grid.model()->setData(qty, QStringLiteral("  ")));
    EXPECT_EQ(seen, QStringList({"NULL"}));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(grid.model()->text(1, 1), QStringLiteral("2"));
    // "two" is not a number, so it is refused before BeforeColUpdate; seen stays at one entry.
    EXPECT_FALSE(grid.model()->setData(qty, QStringLiteral("two")));  // not a number: refused before the check
    EXPECT_EQ(seen.size(), 1);

    cancel = false;
    grid.view()->setCurrentIndex(qty);
    // The edit goes through the view's own editor, as a user's would.
    grid.view()->edit(qty);
    auto* editor = grid.view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Selecting all makes the typed text replace "2".
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("42"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits through a queued call
    // The check sees the new value 42 through CellValue before it is written.
    EXPECT_EQ(seen.last(), QStringLiteral("42"));
    ASSERT_EQ(written.size(), 1);
    // The write carries the whole row: the unchanged code a2 and the new 42.
    EXPECT_EQ(written.front(), QStringList({"a2", "42"}));
    EXPECT_EQ(data[1][1], QStringLiteral("42"));
    EXPECT_EQ(grid.model()->text(1, 1), QStringLiteral("42"));
    // BeforeColUpdate logs row 2, column 2 and the old text "2".
    EXPECT_TRUE(events.events.contains(QStringLiteral("BeforeColUpdate 2 2 2")));

    // A read-only column opens no editor.
    grid.Column(1).setEditKind(EditKind::None);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    // Edit kind 3 is rejected with 380.
    EXPECT_EQ(raised([&] { grid.Column(1).setEditKind(3); }).number(), 380);
}

TEST_F(GridTest, NumberedSettingsTakeEffect)
{
    bind(3);
    // In 16565419 the low byte 171 is red, then 196 green and 252 blue, as the expected QColor
    // below shows.
    grid.setBooleanSetting(dispid::HighlightCurrentRow, true);
    grid.setColourSetting(dispid::CurrentRowBackColor, 16565419);
    // Only the current row (model row 0) gets the colour; other rows have no background.
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(171, 196, 252));
    EXPECT_FALSE(grid.model()->data(grid.model()->index(1, 1), Qt::BackgroundRole).isValid());
    grid.setBooleanSetting(dispid::RowHeaders, false);
    EXPECT_TRUE(grid.view()->verticalHeader()->isHidden());
    grid.setTextSetting(dispid::Caption, QStringLiteral("Clienti"));
    EXPECT_EQ(grid.findChild<QLabel*>(QStringLiteral("caption"))->text(), QStringLiteral("Clienti"));
    // An unknown setting number raises 438.
    EXPECT_EQ(raised([&] { grid.setBooleanSetting(0x1234, true); }).number(), 438);

    // Keeping the layout on a rebind to the same fields.
    grid.Column(2).setWidth(3000);
    grid.Column(3).setVisible(false);
    grid.setBooleanSetting(dispid::KeepLayoutOnRebind, true);
    // Rebinding to a recordset with the same fields keeps the width and the hidden column.
    grid.setBoundRecordset(numberedRecordset(dir, 4, QStringLiteral("again.xml")));
    EXPECT_EQ(grid.Column(2).Width(), 3000);
    EXPECT_FALSE(grid.Column(3).Visible());
    grid.setBooleanSetting(dispid::KeepLayoutOnRebind, false);
    // With the setting off, a rebind resets the layout and column 3 shows again.
    grid.setBoundRecordset(numberedRecordset(dir, 4, QStringLiteral("third.xml")));
    EXPECT_TRUE(grid.Column(3).Visible());
}

// ---------------------------------------------------------------------------
// Layout files

class GridLayoutTest : public GridTest {
protected:
    GridLayoutTest() { bind(10); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // One string per column, in index order, holding key, position, width, visibility, caption,
    // sort order and edit kind, so one comparison covers them all.
    QStringList arrangement()
    {
        QStringList out;
        for (int i = 1; i <= grid.ColumnCount(); ++i) {
            auto& c = grid.Column(i);
            out.append(QStringLiteral("%1:%2:%3:%4:%5:%6:%7")
                           .arg(c.Key())
                           .arg(c.Position())
                           .arg(c.Width())
                           .arg(c.Visible())
                           .arg(c.Caption())
                           .arg(c.SortOrder())
                           .arg(c.EditKind()));
        }
        return out;
    }
};

TEST_F(GridLayoutTest, SaveChangeLoadRestores)
{
    grid.Column(3).setPosition(1);
    grid.Column(2).setWidth(2400);
    grid.Column(4).setVisible(false);
    grid.Column(1).setCaption(QStringLiteral("Codice"));
    grid.Column(1).setEditKind(EditKind::None);
    // The sort and multiselect are saved too. After loading, the descending name sort puts "name
    // 0010" first, and MultiSelect is checked apart from the arrangement.
    grid.SortKeysAdd(2, SortOrder::Descending, 0);
    grid.setMultiSelect(true);
    const QStringList saved = arrangement();
    grid.SaveLayoutFile(file("layout"));

    grid.Column(1).setPosition(4);
    grid.Column(2).setWidth(900);
    grid.Column(4).setVisible(true);
    grid.Column(1).setCaption(QStringLiteral("id"));
    grid.Column(1).setEditKind(EditKind::TextBox);
    grid.SortKeysClear();
    grid.setMultiSelect(false);
    // Makes sure the changes really differ before the load is tested.
    ASSERT_NE(arrangement(), saved);

    // False is the non-strict load; the strict one is tested further down.
    grid.LoadLayoutFile(file("layout"), false);
    EXPECT_EQ(arrangement(), saved);
    EXPECT_TRUE(grid.MultiSelect());
    EXPECT_EQ(column(2).front(), QStringLiteral("name 0010"));
}

TEST_F(GridLayoutTest, DamagedOrForeignFilesLeaveTheGridAsItWas)
{
    // A valid file is saved as the base for each damaged copy.
    grid.SaveLayoutFile(file("good"));
    QFile f(file("good"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    // These changes come after the save, so a load that applied only part of a file would show in
    // the arrangement.
    grid.Column(2).setWidth(2100);
    grid.Column(1).setCaption(QStringLiteral("Mine"));
    const QStringList before = arrangement();

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Only the first half of the file is kept.
    QByteArray cut = good.left(good.size() / 2);
    // The identifying title text is replaced, making the file look like another format.
    QByteArray foreign = QByteArray(good).replace("Meridel grid layout", "Another grid");
    // A version number above the one written.
    QByteArray newer = QByteArray(good).replace("\"version\": 1", "\"version\": 2");
    // Every width becomes negative.
    QByteArray badWidth = QByteArray(good).replace("\"width\": ", "\"width\": -");
    // The key field is renamed, so columns cannot be matched.
    QByteArray noKey = QByteArray(good).replace("\"key\"", "\"kez\"");
    // Adds a sort key with order 5 at the front of the list.
    QByteArray badSort = QByteArray(good).replace("\"sortKeys\": [", "\"sortKeys\": [{\"key\": \"id\", \"order\": 5, \"kind\": 0}");
    // These guard that the replacements actually matched text in the file.
    ASSERT_NE(newer, good);
    ASSERT_NE(badWidth, good);
    for (const Case& c : {Case{"truncated", cut}, Case{"foreign", foreign}, Case{"newer", newer},
                          Case{"negative width", badWidth}, Case{"no key", noKey}, Case{"bad sort", badSort},
                          Case{"empty", QByteArray()}, Case{"array", QByteArray("[1,2]")}}) {
        QFile out(file("bad"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        const auto e = raised([&] { grid.LoadLayoutFile(file("bad"), false); });
        // Every bad file raises 321 and leaves the arrangement exactly as before, so a load
        // applies all or nothing.
        EXPECT_EQ(e.number(), 321) << c.name;
        EXPECT_EQ(arrangement(), before) << c.name;
    }
    // A missing file raises 53, and saving into a folder that does not exist raises 75.
    EXPECT_EQ(raised([&] { grid.LoadLayoutFile(file("missing"), false); }).number(), 53);
    EXPECT_EQ(raised([&] { grid.SaveLayoutFile(file("no/such/dir/layout")); }).number(), 75);
}

TEST_F(GridLayoutTest, ColumnsTheGridLacksAreSkippedUnlessStrict)
{
    grid.Column(2).setWidth(2700);
    grid.SaveLayoutFile(file("layout"));
    QFile f(file("layout"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The amount column's key is renamed to one the grid lacks.
    QByteArray bytes = f.readAll().replace("\"key\": \"amount\"", "\"key\": \"gone\"");
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    grid.Column(2).setWidth(900);
    // A strict load raises 321 and applies nothing, so the width stays 900.
    EXPECT_EQ(raised([&] { grid.LoadLayoutFile(file("layout"), true); }).number(), 321);
    EXPECT_EQ(grid.Column(2).Width(), 900);
    // A non-strict load skips "gone" and applies the rest, so the width becomes 2700.
    grid.LoadLayoutFile(file("layout"), false);
    EXPECT_EQ(grid.Column(2).Width(), 2700);
}

// ---------------------------------------------------------------------------
// Drop-down grids

TEST_F(GridTest, DropDownGridOpensUnderTheCellAndReplacesTheValue)
{
    auto lookup = std::make_shared<GridControl>();
    std::vector<std::vector<QString>> codes = {{"IT", "Italia"}, {"FR", "Francia"}, {"DE", "Germania"}};
    Recorder lookupEvents;
    lookupEvents.read = [&](int32_t row, RowValues& v) {
        v.setValue(1, Variant(codes[size_t(row - 1)][0]));
        v.setValue(2, Variant(codes[size_t(row - 1)][1]));
    };
    lookup->advise(&lookupEvents);
    lookup->setUnboundColumns({QStringLiteral("country"), QStringLiteral("name")});
    lookup->setItemCount(3);
    // The lookup's country column holds the stored value, and column 2 (the name) replaces it on
    // display.
    lookup->setActAsDropDown(true);
    lookup->setBoundColumnIndex(QStringLiteral("country"));
    lookup->setReplaceColumnIndex(2);

    std::vector<QString> countries = {"IT", "FR"};
    events.read = [&](int32_t row, RowValues& v) { v.setValue(1, Variant(countries[size_t(row - 1)])); };
    events.write = [&](int32_t row, RowValues& v) { countries[size_t(row - 1)] = v.Value(1).toString(); };
    grid.setUnboundColumns({QStringLiteral("country")});
    grid.setItemCount(2);
    grid.Column(QStringLiteral("country")).setDropDownOption(0);
    grid.Column(QStringLiteral("country")).setEditKind(EditKind::DropDownGrid);
    grid.Column(QStringLiteral("country")).setDropDownGrid(lookup);
    // A preview control is not a grid, so setting it as the drop-down raises 13.
    EXPECT_EQ(raised([&] { grid.Column(1).setDropDownGrid(std::make_shared<PreviewControl>()); }).number(), 13);
    // Cells show the lookup's names in place of the stored codes.
    EXPECT_EQ(column(1), QStringList({"Italia", "Francia"}));

    // The click makes row 2 current, and the double-click opens the drop-down.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    ASSERT_TRUE(lookup->isVisible());
    const QRect cell = grid.view()->visualRect(grid.model()->index(1, 0));
    const QPoint under = grid.view()->viewport()->mapToGlobal(cell.bottomLeft());
    // The lookup's top-left lies within 4 pixels (Manhattan distance) of the cell's bottom-left,
    // in global coordinates.
    EXPECT_LE((lookup->geometry().topLeft() - under).manhattanLength(), 4);

    // Model row 2 is the third lookup row, Germania, and column 1 is its name.
    const QPoint germany = lookup->view()->visualRect(lookup->model()->index(2, 1)).center();
    QTest::mouseClick(lookup->view()->viewport(), Qt::LeftButton, {}, germany);
    EXPECT_FALSE(lookup->isVisible());
    // Choosing a row closes the lookup and writes the code DE back through UnboundWriteData.
    EXPECT_EQ(countries[1], QStringLiteral("DE"));
    EXPECT_EQ(column(1), QStringList({"Italia", "Germania"}));
}

// ---------------------------------------------------------------------------
// Print and preview

class GridPrintTest : public GridTest {
protected:
    GridPrintTest()
    {
        // The fixture keeps a raw pointer to the service, while install takes ownership of it.
        auto service = std::make_unique<PdfPrintDialogs>(dir.filePath(QStringLiteral("grid.pdf")));
        dialogs = service.get();
        PrintDialogService::install(std::move(service));
        // 120 rows are enough to need more than one page.
        bind(120);
        auto& s = grid.PrintSettings();
        s.setPrintColumnHeaders(true);
        s.setRepeatHeaders(true);
        s.setPageNumbers(true);
        s.setHeaderText(2, QStringLiteral("12/12/2026 17:30:00"));
    }
    // Removes the service so that later tests do not print through one tied to this fixture's
    // folder.
    ~GridPrintTest() override { PrintDialogService::install(nullptr); }
    QString pdf() const { return dir.filePath(QStringLiteral("grid.pdf")); }
    PdfPrintDialogs* dialogs;
};

TEST_F(GridPrintTest, PrintsEveryRowToPdfWithHeadersAndPageNumbers)
{
    grid.GridPrint(true, false);
    // The print dialog was shown once.
    EXPECT_EQ(dialogs->asked, 1);
    const int pages = pdfPages(pdf());
    ASSERT_GT(pages, 1);
    const QString first = pdfPageText(pdf(), 1);
    EXPECT_TRUE(first.contains(QStringLiteral("12/12/2026 17:30:00"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("amount")));
    EXPECT_TRUE(first.contains(QStringLiteral("name 0001")));
    // Page numbers read "Page n of N", with N the total page count.
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of %1").arg(pages)));
    const QString last = pdfPageText(pdf(), pages);
    EXPECT_TRUE(last.contains(QStringLiteral("name 0120")));
    EXPECT_TRUE(last.contains(QStringLiteral("amount")));  // headers repeat

    // Selected rows only; a cancelled dialog prints nothing.
    grid.setMultiSelect(true);
    // Only rows 7 and 9 are printed; they fit on one page, and row 8 is left out.
    grid.setRowSelected(7, true);
    grid.setRowSelected(9, true);
    QFile::remove(pdf());
    grid.GridPrint(true, true);
    EXPECT_EQ(pdfPages(pdf()), 1);
    const QString selected = pdfPageText(pdf(), 1);
    EXPECT_TRUE(selected.contains(QStringLiteral("name 0007")) && selected.contains(QStringLiteral("name 0009")));
    EXPECT_FALSE(selected.contains(QStringLiteral("name 0008")));
    QFile::remove(pdf());
    // A cancelled dialog creates no file.
    dialogs->answer = false;
    grid.GridPrint(true, false);
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(GridPrintTest, PreviewShowsTheSamePagesAndPrintsFromItsToolbar)
{
    grid.GridPrint(true, false);
    const int pages = pdfPages(pdf());
    auto preview = std::make_shared<PreviewControl>();
    preview->resize(800, 600);
    preview->show();
    grid.GridPrintPreview(preview, false);
    // The preview paginates exactly as the printout does.
    EXPECT_EQ(preview->pageCount(), pages);
    // A grid is not a preview target, so 13 is raised.
    EXPECT_EQ(raised([&] { grid.GridPrintPreview(std::make_shared<GridControl>(), false); }).number(), 13);

    QFile::remove(pdf());
    int printed = 0;
    QObject::connect(preview.get(), &PreviewControl::printed, [&](QPrinter*) { ++printed; });
    auto* toolbar = preview->findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(toolbar, nullptr);
    auto* print = preview->findChild<QAction*>(QStringLiteral("print"));
    EXPECT_EQ(print->text(), QStringLiteral("&Print..."));
    // Clicking the toolbar button prints the same number of pages as GridPrint did.
    QTest::mouseClick(toolbar->widgetForAction(print), Qt::LeftButton);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(pdfPages(pdf()), pages);
}

TEST_F(GridPrintTest, TheDialogsOrientationAndPaperArePrinted)
{
    // A page counts as landscape when it is wider than tall, in points.
    const auto landscape = [](QSizeF points) { return points.width() > points.height(); };
    grid.PrintSettings().setOrientation(0);
    dialogs->orientation = QPageLayout::Landscape;
    // The dialog's landscape choice overrides the portrait setting.
    grid.GridPrint(true, false);
    EXPECT_TRUE(landscape(testsupport::pdfPageSize(pdf()))) << testsupport::pdfPageSize(pdf()).width();

    // The setting is where the dialog starts; A5 chosen there is printed.
    QFile::remove(pdf());
    // The dialog no longer forces an orientation, so the setting's landscape stands; A5 landscape
    // is about 595 by 420 points.
    dialogs->orientation.reset();
    dialogs->paper = QPageSize::A5;
    grid.PrintSettings().setOrientation(1);
    grid.GridPrint(true, false);
    const QSizeF a5 = testsupport::pdfPageSize(pdf());
    EXPECT_TRUE(landscape(a5));
    EXPECT_NEAR(a5.width(), 595, 1);
    EXPECT_NEAR(a5.height(), 420, 1);
}

TEST_F(GridPrintTest, PageSetupShapesThePreviewAndItsPrint)
{
    PreviewControl preview;
    preview.resize(800, 600);
    preview.show();
    // An aliasing shared_ptr with an empty owner: the stack preview is not deleted by the grid.
    grid.GridPrintPreview(std::shared_ptr<automation::Object>(std::shared_ptr<void>(), &preview), false);
    const int portrait = preview.pageCount();
    auto* toolbar = preview.findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(toolbar, nullptr);
    dialogs->orientation = QPageLayout::Landscape;
    QTest::mouseClick(toolbar->widgetForAction(preview.findChild<QAction*>(QStringLiteral("pageSetup"))),
                      Qt::LeftButton);
    const int landscape = preview.pageCount();
    // Switching the page to landscape through the preview's page setup repaginates it.
    EXPECT_GT(landscape, portrait);  // fewer rows to a page across

    // Its print starts from that page; the "user" leaves it as it is.
    dialogs->orientation.reset();
    QTest::mouseClick(toolbar->widgetForAction(preview.findChild<QAction*>(QStringLiteral("print"))),
                      Qt::LeftButton);
    // The preview's print keeps the landscape page count and page shape.
    EXPECT_EQ(pdfPages(pdf()), landscape);
    const QSizeF page = testsupport::pdfPageSize(pdf());
    EXPECT_GT(page.width(), page.height());
}

TEST_F(GridPrintTest, AWideGridContinuesOnPagesAcrossWithEveryCaptionReadable)
{
    QStringList keys;
    // Sixty captions padded to two digits, from "Colonna 01" to "Colonna 60".
    for (int c = 1; c <= 60; ++c)
        keys.append(QStringLiteral("Colonna %1").arg(c, 2, 10, QLatin1Char('0')));
    // Each cell reads r<row>c<column>, so the last cell is r10c60.
    events.read = [](int32_t row, RowValues& values) {
        for (int c = 1; c <= values.Count(); ++c)
            values.setValue(c, Variant(QStringLiteral("r%1c%2").arg(row).arg(c)));
    };
    grid.setUnboundColumns(keys);
    grid.setItemCount(10);
    grid.GridPrint(true, false);
    const int pages = pdfPages(pdf());
    // Columns too wide for one page continue on further pages.
    ASSERT_GT(pages, 2);
    QString all;
    for (int p = 1; p <= pages; ++p) {
        const QString text = pdfPageText(pdf(), p);
        // Every page repeats the header row and carries its own page number.
        EXPECT_TRUE(text.contains(QStringLiteral("Colonna"))) << "no header row on page " << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(p).arg(pages)));
        all += text;
    }
    for (const QString& caption : keys)
        EXPECT_TRUE(all.contains(caption)) << caption.toStdString();
    // The last cell reaches the output too.
    EXPECT_TRUE(all.contains(QStringLiteral("r10c60")));
    EXPECT_FALSE(pdfPageText(pdf(), 1).contains(QStringLiteral("Colonna 60")));  // not squeezed onto one page
}

TEST_F(GridPrintTest, AFailedPrintIsShownAndRaisesNothingFromThePreview)
{
    // Message boxes are recorded instead of shown.
    testsupport::ScriptedMessageBoxes boxes;
    // The PDF path is inside a folder that does not exist, so printing fails.
    PrintDialogService::install(std::make_unique<PdfPrintDialogs>(dir.filePath(QStringLiteral("missing/grid.pdf"))));
    PreviewControl preview;
    preview.show();
    grid.GridPrintPreview(std::shared_ptr<automation::Object>(std::shared_ptr<void>(), &preview), false);
    int printed = 0;
    QObject::connect(&preview, &PreviewControl::printed, [&](QPrinter*) { ++printed; });
    auto* toolbar = preview.findChild<QToolBar*>(QStringLiteral("toolbar"));
    QTest::mouseClick(toolbar->widgetForAction(preview.findChild<QAction*>(QStringLiteral("print"))),
                      Qt::LeftButton);
    // A failed print does not emit printed; it shows one critical box naming the path.
    EXPECT_EQ(printed, 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].prompt.contains(QStringLiteral("could not be printed"))) << boxes.shown[0].prompt;
    EXPECT_TRUE(boxes.shown[0].prompt.contains(QStringLiteral("missing/grid.pdf")));
    EXPECT_EQ(boxes.shown[0].icon, win::MsgIcon::Critical);

    // The grid's own print shows it too, and tells its caller.
    EXPECT_EQ(raised([&] { grid.GridPrint(true, false); }).number(), 482);
    // GridPrint shows its own box and then raises 482, giving two boxes in all.
    EXPECT_EQ(boxes.shown.size(), 2);
}

TEST(PreviewControlProperties, PersistedTextsAndFontThroughABag)
{
    PreviewControl control;
    automation::PropertyBag bag;
    control.writeProperties(bag);
    // A fresh control stores nothing.
    EXPECT_TRUE(bag.keys().isEmpty());  // defaults are not stored
    EXPECT_EQ(control.pageSetupText(), QStringLiteral("Page Set&up..."));

    control.setPrintText(QStringLiteral("&Stampa..."));
    control.setCloseButtonText(QStringLiteral("&Chiudi"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    tahoma.setBold(true);
    control.setToolbarFont(tahoma);
    control.writeProperties(bag);
    // Only the three changed values are stored, under lower-case keys and in this order.
    EXPECT_EQ(bag.keys(), QStringList({"printtext", "closebuttontext", "toolbarfont"}));
    QTemporaryDir dir;
    bag.saveToFile(dir.filePath(QStringLiteral("preview.bag")));

    PreviewControl again;
    // After the round trip through a file, the unchanged page setup text keeps its default.
    again.readProperties(automation::PropertyBag::loadFromFile(dir.filePath(QStringLiteral("preview.bag"))));
    EXPECT_EQ(again.printText(), QStringLiteral("&Stampa..."));
    EXPECT_EQ(again.closeButtonText(), QStringLiteral("&Chiudi"));
    EXPECT_EQ(again.pageSetupText(), QStringLiteral("Page Set&up..."));
    EXPECT_EQ(again.toolbarFont().family(), QStringLiteral("Tahoma"));
    EXPECT_DOUBLE_EQ(again.toolbarFont().pointSizeF(), 8.25);
    EXPECT_TRUE(again.toolbarFont().bold());
    // The loaded print text is also put on the toolbar's print action.
    EXPECT_EQ(again.findChild<QAction*>(QStringLiteral("print"))->text(), QStringLiteral("&Stampa..."));
}

}  // namespace
