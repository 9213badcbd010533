// The windowless combo box: the list operations with their indexes and
// errors, sorting, selection with click, key presses by reference, the
// height that follows the font, and focus events.
#include "support/qt_printers.h"
#include "support/raised.h"

#include "widgets/combobox/combo_box.h"
#include "widgets/common/control_errors.h"
#include "widgets/common/twips_geometry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace widgets;
using testsupport::raised;

namespace {

// Reads every item text in index order through listCount and list, so a test can compare the whole
// list in one check.
QStringList items(const WindowlessComboBox& c)
{
    QStringList out;
    for (int i = 0; i < c.listCount(); ++i)
        out << c.list(i);
    return out;
}

TEST(ComboBox, AddRemoveClearWithNewIndexAndSorting)
{
    WindowlessComboBox combo;
    combo.addItem(QStringLiteral("pear"));
    combo.addItem(QStringLiteral("apple"));
    // newIndex follows the last added item; "apple" was appended at index 1.
    EXPECT_EQ(combo.newIndex(), 1);
    // An explicit index inserts at that place and moves "pear" and "apple" down by one.
    combo.addItem(QStringLiteral("fig"), 0);
    EXPECT_EQ(combo.newIndex(), 0);
    EXPECT_EQ(items(combo), (QStringList{"fig", "pear", "apple"}));
    // With three items, index 4 is past the end and -1 is below it. Both raise
    // InvalidProcedureCall and add nothing.
    EXPECT_EQ(raised([&] { combo.addItem(QStringLiteral("x"), 4); }).number(), automation::errc::InvalidProcedureCall);
    EXPECT_EQ(raised([&] { combo.addItem(QStringLiteral("x"), -1); }).number(), automation::errc::InvalidProcedureCall);

    combo.clear();
    // Clearing also resets newIndex to -1.
    EXPECT_EQ(combo.newIndex(), -1);
    combo.setSorted(true);
    for (const char* s : {"pear", "Apple", "fig", "banana", "apple"})
        combo.addItem(QString::fromLatin1(s));
    EXPECT_EQ(items(combo), (QStringList{"Apple", "apple", "banana", "fig", "pear"}));
    EXPECT_EQ(combo.newIndex(), 1);  // after its equal, case-insensitively
    // Removing an item resets newIndex and leaves four items.
    combo.removeItem(0);
    EXPECT_EQ(combo.newIndex(), -1);
    EXPECT_EQ(combo.listCount(), 4);
    // After the removal the valid indexes are 0 to 3, so 4 raises.
    EXPECT_EQ(raised([&] { combo.removeItem(4); }).number(), automation::errc::InvalidProcedureCall);
}

TEST(ComboBox, SelectionListTextsItemDataAndTheirErrors)
{
    WindowlessComboBox combo;
    for (const char* s : {"one", "two", "three"})
        combo.addItem(QString::fromLatin1(s));
    EXPECT_EQ(combo.listIndex(), -1);
    QSignalSpy clicks(&combo, &WindowlessComboBox::click);
    QSignalSpy changes(&combo, &WindowlessComboBox::change);
    // Selecting by index copies that item's text and fires one click and one change.
    combo.setListIndex(1);
    EXPECT_EQ(combo.text(), QStringLiteral("two"));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    // Setting the text directly fires change again.
    combo.setText(QStringLiteral("typed"));
    EXPECT_EQ(combo.listIndex(), -1);  // the edit text is no item
    EXPECT_EQ(changes.count(), 2);
    // -1 clears the selection and empties the text.
    combo.setListIndex(-1);
    EXPECT_EQ(combo.text(), QString());
    // Index 3 is past the three items. Unlike addItem, this raises the invalid-property-value
    // error.
    EXPECT_EQ(raised([&] { combo.setListIndex(3); }).number(), kInvalidPropertyValue);

    combo.setList(2, QStringLiteral("THREE"));
    EXPECT_EQ(combo.list(2), QStringLiteral("THREE"));
    // Reading past the end returns an empty string, but writing past the end raises the
    // array-index error.
    EXPECT_EQ(combo.list(7), QString());
    EXPECT_EQ(raised([&] { combo.setList(7, QStringLiteral("x")); }).number(), kInvalidPropertyArrayIndex);
    // Item data starts at 0 and holds 70000, which is more than 16 bits.
    EXPECT_EQ(combo.itemData(0), 0);
    combo.setItemData(0, 70000);
    EXPECT_EQ(combo.itemData(0), 70000);
    // Unlike list, reading item data out of range raises.
    EXPECT_EQ(raised([&] { combo.itemData(3); }).number(), kInvalidPropertyArrayIndex);

    // A drop-down list takes only texts of its items.
    combo.setComboStyle(2);
    // In style 2, text that matches an item selects that item: "two" gives index 1.
    combo.setText(QStringLiteral("two"));
    EXPECT_EQ(combo.listIndex(), 1);
    EXPECT_EQ(raised([&] { combo.setText(QStringLiteral("four")); }).number(), kPropertyReadOnly);
    EXPECT_EQ(raised([&] { combo.setComboStyle(3); }).number(), kInvalidPropertyValue);
}

TEST(ComboBox, HeightFollowsTheFontAndPlaceIsInTwips)
{
    WindowlessComboBox combo;
    // The font object is shared, so changing its size later changes boxHeight without a second
    // setBoxFont call.
    const auto font = automation::Font::create(QStringLiteral("Arial"), 8.25);
    combo.setBoxFont(font);
    EXPECT_EQ(combo.boxFont(), font);
    // 8.25-point Arial gives a height of 315 twips, and the height follows the font without being
    // set.
    EXPECT_EQ(combo.boxHeight(), 315);
    font->setSize(12);
    EXPECT_EQ(combo.boxHeight(), 390);
    combo.setTop(0);
    combo.setLeft(0);
    combo.setBoxWidth(1000);
    // The geometry reads back in twips, with the font-driven height of 390.
    EXPECT_EQ(twipsGeometry(&combo), QRectF(0, 0, 1000, 390));
    EXPECT_EQ(raised([&] { combo.setBoxWidth(-1); }).number(), kInvalidPropertyValue);
}

TEST(ComboBox, KeyPressByReferenceAndFocusEvents)
{
    QStringList events;  // outlives the window, whose end moves the focus
    QWidget window;
    // Two boxes share one window so that focus can move from one to the other.
    auto* combo = new WindowlessComboBox(&window);
    combo->setGeometry(0, 0, 150, 21);
    auto* other = new WindowlessComboBox(&window);
    other->setGeometry(0, 40, 150, 21);
    QObject::connect(combo, &WindowlessComboBox::gotFocus, [&] { events << "got"; });
    QObject::connect(combo, &WindowlessComboBox::lostFocus, [&] { events << "lost"; });
    // Focus starts on the other box, so the later setFocus on combo produces a "got" event.
    other->setFocus();
    window.show();
    window.activateWindow();
    // Focus events come only once the window is active, so the test waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    combo->setFocus();

    // The handler gets the key code by reference: setting it to 0 drops the key, and changing it
    // types a different character.
    QObject::connect(combo, &WindowlessComboBox::keyPress, [&](qint16& code) {
        if (code == 'x')
            code = 0;
        else if (code == 'a')
            code = 'b';
    });
    // Keys go to the application's focus widget, the one typing would reach, not to combo itself.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("axc"));
    // 'a' became 'b', 'x' was dropped and 'c' passed unchanged, giving "bc".
    EXPECT_EQ(combo->text(), QStringLiteral("bc"));

    other->setFocus();
    // Exactly one got and one lost, in that order.
    EXPECT_EQ(events, (QStringList{"got", "lost"}));
}

}  // namespace
