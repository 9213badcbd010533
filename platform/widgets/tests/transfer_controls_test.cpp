// The toolbar, the captioned pane, the input controls and the list view's
// tags and column alignment, offscreen.
#include "support/qt_printers.h"

#include "widgets/common/control_errors.h"
#include "widgets/inputs/input_controls.h"
#include "widgets/listview/list_view.h"
#include "widgets/pane/captioned_pane.h"
#include "widgets/toolbar/dock_toolbar.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace widgets;

namespace {

// Drives the toolbar, status area, captioned pane, input controls and list view offscreen, and
// checks the error numbers they raise. errorNumber runs a callable and turns an
// automation::RuntimeError into its number, returning 0 when nothing is raised; any other
// exception passes through. Tools are looked up by a string key, status bars and their tools by an
// index starting at 1, and list rows and columns by one starting at 0. QAbstractItemModelTester
// checks the list view's items model while columns, rows and tags are added.
int errorNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const automation::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

TEST(DockToolbar, ToolsByKeyAndToolClick)
{
    DockToolbar bar;
    DockTool& start = bar.addButtonTool(QStringLiteral("tbStart"), QStringLiteral("Avvia"));
    bar.addLabelTool(QStringLiteral("lblTab"), QStringLiteral("Avanzamento tabella"));
    bar.addProgressTool(QStringLiteral("BarraTab"));
    EXPECT_EQ(&bar.tool(QStringLiteral("tbStart")), &start);
    // Keys are compared with case, so "tbstart" does not find "tbStart".
    EXPECT_EQ(errorNumber([&] { bar.tool(QStringLiteral("tbstart")); }), kElementNotFound);
    // A second tool with an existing key is refused, whatever its caption.
    EXPECT_EQ(errorNumber([&] { bar.addLabelTool(QStringLiteral("lblTab"), QString()); }), kKeyNotUnique);
    // Asking for a progress tool by a label's key fails as not found.
    EXPECT_EQ(errorNumber([&] { bar.progressTool(QStringLiteral("lblTab")); }), kElementNotFound);
    EXPECT_EQ(bar.tool(QStringLiteral("lblTab")).caption(), QStringLiteral("Avanzamento tabella"));

    QSignalSpy clicks(&bar, &DockToolbar::toolClick);
    bar.show();
    auto* button = qobject_cast<QToolButton*>(bar.toolWidget(QStringLiteral("tbStart")));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 1);
    // The signal's only argument is the key of the clicked tool.
    EXPECT_EQ(clicks[0][0].toString(), QStringLiteral("tbStart"));
    start.setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    // A disabled tool emits no further click.
    EXPECT_EQ(clicks.size(), 1);
}

TEST(DockToolbar, ProgressToolHas32BitRangeAndRefusesOutside)
{
    DockToolbar bar;
    ProgressTool& p = bar.addProgressTool(QStringLiteral("BarraTrasf"));
    // 3'000'000'000 is too large for a 32-bit int, so it is halved in a wider integer type; the
    // result, 1'500'000'000, still fits a 32-bit int.
    p.setMax(3'000'000'000 / 2);
    p.setMin(0);
    p.setValue(1'400'000'000);
    EXPECT_EQ(p.value(), 1'400'000'000);
    EXPECT_EQ(p.bar()->value(), 1'400'000'000);
    // One past the maximum and one below the minimum of 0 are both refused, and the value stays
    // unchanged.
    EXPECT_EQ(errorNumber([&] { p.setValue(1'500'000'001); }), kInvalidPropertyValue);
    EXPECT_EQ(errorNumber([&] { p.setValue(-1); }), kInvalidPropertyValue);
    EXPECT_EQ(p.value(), 1'400'000'000);
    // A maximum below the minimum of 0 is refused.
    EXPECT_EQ(errorNumber([&] { p.setMax(-5); }), kInvalidPropertyValue);
    // A range of zero: maximum, minimum and value 0 are all accepted.
    p.setValue(0);
    // The value is brought to 0 first, so it stays inside the range at each step as the maximum
    // drops to 0.
    p.setMax(0);
    p.setMin(0);
    p.setValue(0);
    EXPECT_EQ(p.max(), 0);
}

TEST(DockStatusArea, FirstToolOfTheFirstBar)
{
    DockStatusArea area;
    DockStatusBar& bar = area.addStatusBar(QStringLiteral("StatusBar1"));
    bar.addLabelTool(QStringLiteral("lblTempo"), QStringLiteral("Tempo trascorso : "));
    bar.addLabelTool(QStringLiteral("lblData"), QString());
    // Both indexes start at 1, so the first bar's first tool is the label added as lblTempo.
    area.bar(1).tool(1).setCaption(QStringLiteral("Tempo trascorso : 0 ore, 0 min, 1 sec"));
    EXPECT_EQ(bar.label(1)->text(), QStringLiteral("Tempo trascorso : 0 ore, 0 min, 1 sec"));
    // With one bar and two tools, bar 2 and tool 3 are past the end.
    EXPECT_EQ(errorNumber([&] { area.bar(2); }), kIndexOutOfBounds);
    EXPECT_EQ(errorNumber([&] { bar.tool(3); }), kIndexOutOfBounds);
}

TEST(CaptionedPane, BoldCaptionAndPicture)
{
    CaptionedPane pane;
    pane.resize(200, 100);
    pane.setCaption(QStringLiteral("Elenco Tabelle da trasferire"));
    // After setCaption, the caption is bold.
    EXPECT_TRUE(pane.captionBold());
    EXPECT_EQ(pane.captionLabel()->text(), QStringLiteral("Elenco Tabelle da trasferire"));
    QPixmap pm(10, 10);
    pm.fill(Qt::red);
    pane.setPicture(pm);
    const QImage shot = pane.grab().toImage();
    // The sampled pixel shows the picture's red.
    EXPECT_EQ(shot.pixelColor(100, 80), QColor(Qt::red));
}

TEST(InputControls, ComboFocusAndPickOptionAndPassword)
{
    QWidget form;
    auto* combo = new EditableComboBox(&form);
    auto* other = new QLineEdit(&form);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    form.show();
    QSignalSpy focus(combo, &EditableComboBox::gotFocus);
    QSignalSpy clicked(combo, &EditableComboBox::clicked);
    other->setFocus();
    QApplication::setActiveWindow(&form);
    combo->setFocus();
    QApplication::processEvents();
    // Moving focus from the line edit to the combo emits gotFocus exactly once.
    EXPECT_EQ(focus.size(), 1);
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("typed"));
    EXPECT_EQ(clicked.size(), 0);
    emit combo->activated(1);
    // Typing into the edit part is not a click; picking an item through activated is.
    EXPECT_EQ(clicked.size(), 1);

    OptionButton one(0, &form), two(1, &form);
    QSignalSpy picked(&two, &OptionButton::optionClicked);
    two.setValue(true);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toInt(), 1);
    // Checking one option emits its own index, 1, and unchecks the other option.
    EXPECT_FALSE(one.value());

    TextBox pwd(&form);
    QSignalSpy changed(&pwd, &TextBox::changed);
    pwd.setPasswordChar(QStringLiteral("*"));
    pwd.setText(QStringLiteral("58140736"));
    EXPECT_EQ(pwd.echoMode(), QLineEdit::Password);
    // setText fires changed once; the password character only switches the echo mode.
    EXPECT_EQ(changed.size(), 1);
    pwd.setPasswordChar(QString());
    // An empty password character returns the box to normal echo.
    EXPECT_EQ(pwd.echoMode(), QLineEdit::Normal);
}

TEST(ListViewTags, TagsAndColumnAlignment)
{
    ListView view;
    QAbstractItemModelTester tester(view.items());
    view.addColumn(QStringLiteral("Tabella"), 2500, Qt::AlignRight);  // the first column stays left
    view.addColumn(QStringLiteral("N°Record"), 900, Qt::AlignRight);
    view.addColumn(QStringLiteral("Tempo(sec)"), 1050, Qt::AlignHCenter);
    const int i = view.addItem(QStringLiteral("BA19"), QStringLiteral("BA19"));
    // addItem returns the new row, and a new item has an empty tag.
    EXPECT_TRUE(view.tag(i).isEmpty());
    view.setTag(i, QStringLiteral(" where BA19_ID <> 1"));
    EXPECT_EQ(view.tag(i), QStringLiteral(" where BA19_ID <> 1"));
    // The tag can also be read from the model under TagRole.
    EXPECT_EQ(view.items()->data(view.items()->index(i, 0), ListItemsModel::TagRole).toString(),
              QStringLiteral(" where BA19_ID <> 1"));
    // Column 0 reports left even though right was asked for.
    EXPECT_EQ(view.columnAlignment(0), Qt::AlignLeft);
    EXPECT_EQ(view.columnAlignment(1), Qt::AlignRight);
    const auto align = view.items()->data(view.items()->index(i, 2), Qt::TextAlignmentRole).value<Qt::Alignment>();
    // Column alignment reaches each item through TextAlignmentRole.
    EXPECT_TRUE(align & Qt::AlignHCenter);
    // Rows and columns start at 0 here, so row 5 and column 3 lie past one item and three columns.
    EXPECT_EQ(errorNumber([&] { view.setTag(5, QString()); }), kIndexOutOfBounds);
    EXPECT_EQ(errorNumber([&] { view.columnAlignment(3); }), kIndexOutOfBounds);
}

}  // namespace
