// The windowless and standard text boxes: key presses by reference before
// insertion, change events, maximum length, selection, shared fonts, places
// in twips and focus events.
#include "support/qt_printers.h"
#include "support/raised.h"

#include "widgets/common/twips_geometry.h"
#include "widgets/common/control_errors.h"
#include "widgets/textbox/text_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace widgets;
using testsupport::raised;

namespace {

// Drives the text boxes with real key and focus events in a shown window, and uses their setters
// for everything else. Each typed key is first sent as a keyPress signal that carries its code by
// reference. A handler can replace the code, or set it to 0 to drop the key, before it reaches the
// text. change fires only when the text really differs. Setters given a value out of range raise
// an error whose number the tests compare, while selection positions past the end are clamped
// instead. Places in twips become pixels at 15 twips per pixel, rounded.
class ShownBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 200);
        box = new WindowlessTextBox(&window);
        box->setGeometry(10, 10, 200, 60);
        other = new WindowlessTextBox(&window);
        other->setGeometry(10, 100, 200, 20);
        window.show();
        window.activateWindow();
        // If the wait fails, SetUp stops here and the test body does not run. Keyboard focus can
        // only move inside an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    // Members are destroyed in reverse order of declaration, so declaring this list before the
    // window is what makes it outlive the window.
    QStringList events;  // outlives the window, whose end moves the focus
    QWidget window;
    WindowlessTextBox* box = nullptr;
    WindowlessTextBox* other = nullptr;
};

TEST_F(ShownBox, KeyPressSeesEachCodeBeforeInsertionAndMayChangeOrDropIt)
{
    QList<int> seen;
    // The code is passed by reference, so the value the handler leaves decides what is inserted,
    // and 0 drops the key.
    QObject::connect(box, &TextBoxBase::keyPress, [&](qint16& code) {
        seen << code;
        if (code == 'x')
            code = 0;
        else if (code == 'a')
            code = 'A';
        else if (code == '.')
            code = ',';
    });
    QSignalSpy changes(box, &TextBoxBase::change);
    QTest::keyClicks(box, QStringLiteral("a.xb"));
    EXPECT_EQ(box->text(), QStringLiteral("A,b"));
    EXPECT_EQ(seen, (QList<int>{'a', '.', 'x', 'b'}));
    // Three keys insert text; the dropped 'x' changes nothing and so raises no change.
    EXPECT_EQ(changes.count(), 3);

    QTest::keyClick(box, Qt::Key_Backspace);
    // Backspace is offered as code 8 and still deletes the last character.
    EXPECT_EQ(seen.last(), 8);
    EXPECT_EQ(box->text(), QStringLiteral("A,"));

    // Single line: carriage return is offered and inserts nothing; in
    // multi-line mode it breaks the line.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(seen.last(), 13);
    EXPECT_EQ(box->text(), QStringLiteral("A,"));
    box->setMultiLine(true);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("b"));
    EXPECT_EQ(box->text(), QStringLiteral("A,\nb"));

    // Non-ASCII characters arrive as their UTF-16 code.
    QKeyEvent accented(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("à"));
    QApplication::sendEvent(box, &accented);
    EXPECT_EQ(seen.last(), 0xE0);
    EXPECT_TRUE(box->text().endsWith(QStringLiteral("bà")));
}

TEST_F(ShownBox, MaximumLengthStopsTypingButNotCodeAndLockedTakesNothing)
{
    box->setMaxLength(3);
    // Typing stops at three characters; the setText below is not limited.
    QTest::keyClicks(box, QStringLiteral("abcdef"));
    EXPECT_EQ(box->text(), QStringLiteral("abc"));
    box->setText(QStringLiteral("longer than three"));
    EXPECT_EQ(box->text(), QStringLiteral("longer than three"));
    EXPECT_EQ(raised([&] { box->setMaxLength(-1); }).number(), kInvalidPropertyValue);

    box->setMaxLength(0);
    box->setText(QString());
    box->setLocked(true);
    int presses = 0;
    QObject::connect(box, &TextBoxBase::keyPress, [&](qint16&) { ++presses; });
    QTest::keyClicks(box, QStringLiteral("zz"));
    // While locked, every key is still offered to keyPress, two for two clicks, but none is
    // inserted.
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(box->text(), QString());
}

TEST_F(ShownBox, ChangeOnWritesAndFocusEventsInOrder)
{
    QSignalSpy changes(box, &TextBoxBase::change);
    box->setText(QStringLiteral("one"));
    box->setText(QStringLiteral("one"));  // the same text is no change
    EXPECT_EQ(changes.count(), 1);

    QObject::connect(box, &TextBoxBase::lostFocus, [&] { events << "box lost"; });
    QObject::connect(other, &TextBoxBase::gotFocus, [&] { events << "other got"; });
    QObject::connect(box, &TextBoxBase::gotFocus, [&] { events << "box got"; });
    other->setFocus();
    box->setFocus();
    // The box losing focus reports before the one gaining it; moving focus back then fires box
    // got.
    EXPECT_EQ(events, (QStringList{"box lost", "other got", "box got"}));
}

TEST(TextBox, SelectionInUnitsWithClampingAndErrors)
{
    WindowlessTextBox box;
    box.setText(QStringLiteral("Hello world"));
    // Positions count characters from 0, so start 6 with length 5 covers "world".
    box.setSelStart(6);
    box.setSelLength(5);
    EXPECT_EQ(box.selText(), QStringLiteral("world"));
    QSignalSpy changes(&box, &TextBoxBase::change);
    box.setSelText(QStringLiteral("there"));
    EXPECT_EQ(box.text(), QStringLiteral("Hello there"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(box.selLength(), 0);
    // Replacing the selection leaves the caret after the inserted text, at 6 + 5 = 11, with
    // nothing selected.
    EXPECT_EQ(box.selStart(), 11);

    box.setSelStart(100);
    // A start past the end is clamped to the text length, 11.
    EXPECT_EQ(box.selStart(), 11);
    box.setSelStart(2);
    box.setSelLength(100);
    // The length is clamped to what remains after the start: 11 - 2 = 9.
    EXPECT_EQ(box.selLength(), 9);
    EXPECT_EQ(raised([&] { box.setSelStart(-1); }).number(), kInvalidPropertyValue);
    EXPECT_EQ(raised([&] { box.setSelLength(-1); }).number(), kInvalidPropertyValue);
}

TEST(TextBox, SharedFontPlaceInTwipsAndModes)
{
    WindowlessTextBox box;
    const auto font = automation::Font::create(QStringLiteral("Arial"), 8.25);
    box.setBoxFont(font);
    EXPECT_EQ(box.boxFont(), font);
    // The box follows later changes to the shared font object, not just the value it had when it
    // was set.
    font->setSize(12);
    EXPECT_DOUBLE_EQ(box.font().pointSizeF(), 12.0);
    font->setBold(true);
    EXPECT_TRUE(box.font().bold());
    EXPECT_EQ(raised([&] { box.setBoxFont(nullptr); }).number(), automation::errc::ObjectRequired);

    box.setTop(50);
    box.setLeft(50);
    box.setBoxWidth(920);
    box.setBoxHeight(1390);
    EXPECT_EQ(twipsGeometry(&box), QRectF(50, 50, 920, 1390));
    // At 15 twips per pixel, 50 gives 3.33 and rounds to 3, 920 gives 61.33 and rounds to 61, and
    // 1390 gives 92.67 and rounds to 93.
    EXPECT_EQ(box.geometry(), QRect(3, 3, 61, 93));
    box.setBoxWidth(0);
    // A width of 0 is accepted; only the negative height below is refused.
    EXPECT_EQ(box.boxWidth(), 0);
    EXPECT_EQ(raised([&] { box.setBoxHeight(-10); }).number(), kInvalidPropertyValue);

    for (int a : {0, 1, 2}) {
        box.setAlignment(a);
        EXPECT_EQ(box.alignment(), a);
    }
    EXPECT_EQ(raised([&] { box.setAlignment(3); }).number(), kInvalidPropertyValue);
    box.setMultiLine(true);
    box.setScrollBars(2);
    // Scroll bar value 2 turns the vertical bar always on while the box is multi-line.
    EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    box.setMultiLine(false);
    EXPECT_EQ(box.scrollBars(), 2);  // kept, but shown only in multi-line mode
    EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(raised([&] { box.setScrollBars(4); }).number(), kInvalidPropertyValue);
    box.setBackColor(0x80FFFF);
    EXPECT_EQ(box.backColor(), 0x80FFFFu);
    // Colours keep red in the low byte, so 0x80FFFF becomes red 255, green 255, blue 128 in the
    // base palette role.
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(255, 255, 128));
}

TEST(StandardTextBox, FixedSingleLineWithForeColour)
{
    QWidget window;
    auto* box = new StandardTextBox(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    EXPECT_FALSE(box->multiLine());
    EXPECT_EQ(box->scrollBars(), 0);
    QTest::keyClicks(box, QStringLiteral("a."));
    QTest::keyClick(box, Qt::Key_Return);
    // The standard box is single-line with no scroll bars, so Return leaves the typed text as it
    // is.
    EXPECT_EQ(box->text(), QStringLiteral("a."));
    box->setForeColor(0xFF);
    EXPECT_EQ(box->foreColor(), 0xFFu);
    // Foreground 0xFF puts red into the text palette role.
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(255, 0, 0));
}

}  // namespace
