// The outside controls' stand-ins: twips, OLE colours, the image list, the
// report-view list and its model, the progress bar and the command button.
#include "support/qt_printers.h"

#include "widgets/button/command_button.h"
#include "widgets/common/control_errors.h"
#include "widgets/listview/image_list.h"
#include "widgets/listview/list_view.h"
#include "widgets/common/ole_color.h"
#include "widgets/progress/progress_bar.h"
#include "widgets/common/twips.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace widgets;

namespace {

// Runs f and returns the number of the automation::RuntimeError it throws, or 0 when it returns
// normally. A test expecting an error number therefore also fails when nothing is thrown.
// Exceptions of any other type are not caught and end the test.
int errorNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const automation::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(Twips, FifteenTwipsArePixel)
{
    // Fifteen twips make one pixel and the conversion rounds to the nearest pixel: 8070/15 = 538,
    // 6495/15 = 433, 22/15 ≈ 1.47 gives 1 and 23/15 ≈ 1.53 gives 2.
    EXPECT_EQ(twipsToPixels(15), 1);
    EXPECT_EQ(twipsToPixels(8070), 538);
    EXPECT_EQ(twipsToPixels(6495), 433);
    EXPECT_EQ(twipsToPixels(22), 1);  // rounds to the nearest pixel
    EXPECT_EQ(twipsToPixels(23), 2);
    // The reverse conversion returns a double, the exact product 417 × 15 = 6255.
    EXPECT_DOUBLE_EQ(pixelsToTwips(417), 6255);
    // Each of x, y, width and height converts on its own: 120/15 = 8, 5760/15 = 384, 5415/15 = 361
    // and 255/15 = 17.
    EXPECT_EQ(twipsRect(120, 5760, 5415, 255), QRect(8, 384, 361, 17));
}

TEST(OleColor, RgbAndSystemColours)
{
    struct Case {
        uint32_t ole;
        QColor rgb;
    };
    // The cases pin the byte order of an OLE colour: the low byte is red, the next green and the
    // third blue, so 0x00123456 is red 0x56, green 0x34 and blue 0x12. Each case is checked in
    // both directions.
    const Case cases[] = {
        {0x00800000, QColor(0, 0, 128)},    // navy
        {0x000000FF, QColor(255, 0, 0)},    // red
        {0x0000C000, QColor(0, 192, 0)},    // green
        {0x00FFFFFF, QColor(255, 255, 255)},
        {0x00123456, QColor(0x56, 0x34, 0x12)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oleColor(c.ole), c.rgb) << std::hex << c.ole;
        EXPECT_EQ(toOleColor(c.rgb), c.ole) << std::hex << c.ole;
    }
    // Values with the high bit set are looked up in the application palette instead of being read
    // as RGB, so the expectations read the same palette.
    const QPalette pal = QGuiApplication::palette();
    EXPECT_EQ(oleColor(0x80000005), pal.color(QPalette::Base));         // window background
    EXPECT_EQ(oleColor(0x80000008), pal.color(QPalette::Text));         // window text
    EXPECT_EQ(oleColor(0x8000000F), pal.color(QPalette::Button));       // button face
    EXPECT_EQ(oleColor(0x8000000D), pal.color(QPalette::Highlight));    // highlight
    EXPECT_EQ(oleColor(0x80000012), pal.color(QPalette::ButtonText));   // button text
}

// An image list of plain squares, one colour per key.
ImageList sampleImages()
{
    // Keys go in a fixed order, which KeysInOrderAndErrors checks, and each square's colour lets a
    // test tell the pictures apart by a single pixel.
    ImageList list(QSize(16, 16));
    const std::pair<const char*, Qt::GlobalColor> keys[] = {{"OK", Qt::green}, {"NO", Qt::red}, {"RUN", Qt::blue}};
    for (const auto& [key, colour] : keys) {
        QPixmap pm(16, 16);
        pm.fill(colour);
        list.add(QString::fromLatin1(key), pm);
    }
    return list;
}

TEST(ImageList, KeysInOrderAndErrors)
{
    const ImageList list = sampleImages();
    EXPECT_EQ(list.keys(), QStringList({"OK", "NO", "RUN"}));
    EXPECT_EQ(list.picture(QStringLiteral("NO")).toImage().pixelColor(3, 3), QColor(Qt::red));
    // Lookup by key is case-sensitive: "ok" does not find "OK".
    EXPECT_EQ(errorNumber([&] { list.picture(QStringLiteral("ok")); }), kElementNotFound);
    // The duplicate add is tried on a copy because list is const. The key alone makes the add
    // fail, so an empty pixmap is enough.
    ImageList copy = list;
    EXPECT_EQ(errorNumber([&] { copy.add(QStringLiteral("OK"), QPixmap()); }), kKeyNotUnique);
}

class ListViewTest : public ::testing::Test {
protected:
    // Every test starts with the sample images as small icons and three columns of 1000 twips
    // each, so each row has sub-items 1 and 2.
    ListViewTest()
    {
        view.setSmallIcons(&images);
        for (const char* h : {"Esito", "Tabella", "Stato"})
            view.addColumn(QString::fromLatin1(h), 1000);
    }
    // images is declared before view, so it is destroyed after it; view holds a pointer to images.
    ImageList images = sampleImages();
    ListView view;
};

TEST_F(ListViewTest, ItemsKeysSubItemsAndIcons)
{
    // The tester watches the model through every change below and aborts the test at the first
    // inconsistency in its rows, columns or signals.
    QAbstractItemModelTester tester(view.items(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // addItem returns the new row, 0 and then 1 here. The text passed also serves as the item's
    // key, as indexOfKey and the duplicate-key error show.
    const int a = view.addItem(QStringLiteral("ZR01"));
    const int b = view.addItem(QStringLiteral("BA01_SETTOREAREA2011"));
    view.setSubItem(a, 1, QStringLiteral("ZR01"));
    view.setSubItem(b, 2, QStringLiteral("Installazione in corso ...."));
    view.setSmallIcon(b, QStringLiteral("RUN"));
    EXPECT_EQ(view.itemCount(), 2);
    EXPECT_EQ(view.indexOfKey(QStringLiteral("BA01_SETTOREAREA2011")), 1);
    // Key lookup is case-sensitive and reports a missing key as -1 instead of raising.
    EXPECT_EQ(view.indexOfKey(QStringLiteral("zr01")), -1);
    EXPECT_EQ(view.subItem(a, 1), QStringLiteral("ZR01"));
    // A sub-item that was never set reads as a null string.
    EXPECT_EQ(view.subItem(a, 2), QString());
    EXPECT_EQ(view.subItem(b, 2), QStringLiteral("Installazione in corso ...."));
    EXPECT_EQ(view.smallIcon(b), QStringLiteral("RUN"));

    QAbstractItemModel* model = view.items();
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tabella"));
    EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("Installazione in corso ...."));
    // QIcon has no equality operator, so the decoration is compared as a rendered 16-pixel image.
    // A row without an icon has no decoration at all.
    EXPECT_TRUE(model->index(1, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage() ==
                images.icon(QStringLiteral("RUN")).pixmap(16).toImage());
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).isValid());

    // Changing an icon must signal exactly one dataChanged, whose top-left is column 0 of that
    // row, where the decoration lives.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    view.setSmallIcon(a, QStringLiteral("OK"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model->index(0, 0));

    view.clearItems();
    EXPECT_EQ(view.itemCount(), 0);
}

TEST_F(ListViewTest, ErrorsOfTheControl)
{
    const int a = view.addItem(QStringLiteral("ZR01"));
    struct Case {
        const char* what;
        std::function<void()> call;
        int number;
    };
    // Column 0 holds the item's own text, so sub-items run from 1 to columnCount − 1, here 1 and
    // 2. Rows are 0-based, so 5 lies past the single item.
    const Case cases[] = {
        {"duplicate key", [&] { view.addItem(QStringLiteral("ZR01")); }, kKeyNotUnique},
        {"unknown image", [&] { view.setSmallIcon(a, QStringLiteral("ERRORE")); }, kElementNotFound},
        {"sub-item 0", [&] { view.setSubItem(a, 0, QStringLiteral("x")); }, kInvalidPropertyValue},
        {"sub-item past the columns", [&] { view.setSubItem(a, 3, QStringLiteral("x")); }, kInvalidPropertyValue},
        {"item out of range", [&] { view.setSubItem(5, 1, QStringLiteral("x")); }, kIndexOutOfBounds},
        {"ensure visible out of range", [&] { view.ensureVisible(-1); }, kIndexOutOfBounds},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorNumber(c.call), c.number) << c.what;
    // The failed calls leave no trace: the duplicate was not added, and the unknown image set no
    // icon.
    EXPECT_EQ(view.itemCount(), 1);
    EXPECT_EQ(view.smallIcon(a), QString());
}

TEST_F(ListViewTest, ColumnWidthsInTwipsAndEnsureVisible)
{
    // A width of 417 pixels is 417 × 15 = 6255 twips.
    view.setGeometry(0, 0, 417, 120);
    EXPECT_DOUBLE_EQ(view.widthTwips(), 6255);
    // 2500 twips is 166.67 pixels, rounded to 167, while columnWidthTwips still returns the 2500
    // that was set.
    view.setColumnWidthTwips(1, 2500);
    EXPECT_DOUBLE_EQ(view.columnWidthTwips(1), 2500);
    EXPECT_EQ(view.columnWidth(1), 167);

    for (int i = 0; i < 100; ++i)
        view.addItem(QStringLiteral("K%1").arg(i));
    // The view must be shown and exposed before visualRect and the viewport size mean anything. At
    // 120 pixels high it cannot hold 100 rows, so row 99 starts outside.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QModelIndex last = view.items()->index(99, 0);
    EXPECT_FALSE(view.viewport()->rect().contains(view.visualRect(last)));
    // ensureVisible takes the 0-based row and scrolls until that row lies wholly inside the
    // viewport.
    view.ensureVisible(99);
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(last)));
}

TEST(ProgressBar, SinglePrecisionRange)
{
    // The value is single precision: 64 steps of +1 reach exactly 64, which a float holds exactly.
    ProgressBar bar;
    bar.setValue(0);
    bar.setMax(64);
    for (int i = 0; i < 64; ++i)
        bar.setValue(bar.value() + 1);
    EXPECT_FLOAT_EQ(bar.value(), 64);
    // Values outside min..max and a maximum of -5 all raise kInvalidPropertyValue and leave the
    // value at 64.
    EXPECT_EQ(errorNumber([&] { bar.setValue(65); }), kInvalidPropertyValue);
    EXPECT_EQ(errorNumber([&] { bar.setValue(-1); }), kInvalidPropertyValue);
    EXPECT_EQ(errorNumber([&] { bar.setMax(-5); }), kInvalidPropertyValue);
    EXPECT_FLOAT_EQ(bar.value(), 64);
    bar.setMax(10);  // a smaller maximum pulls the value down with it
    EXPECT_FLOAT_EQ(bar.value(), 10);
    bar.setMin(0);
    bar.setValue(0);
    EXPECT_FLOAT_EQ(bar.value(), 0);
    EXPECT_FLOAT_EQ(bar.min(), 0);
}

TEST(CommandButton, CaptionAcceleratorPictureAndFocus)
{
    QWidget window;
    auto* next = new CommandButton(QStringLiteral("&Avanti"), &window);
    auto* back = new CommandButton(QStringLiteral("&Indietro"), &window);
    back->move(100, 0);
    next->setPicture(sampleImages().picture(QStringLiteral("OK")));
    next->setToolTip(QStringLiteral("Avanti"));
    EXPECT_EQ(next->caption(), QStringLiteral("&Avanti"));
    EXPECT_FALSE(next->picture().isNull());
    // Shortcuts reach only the active window, so the test waits for activation before it sends
    // keys.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QSignalSpy nextClicks(next, &QPushButton::clicked);
    QSignalSpy backClicks(back, &QPushButton::clicked);
    // An accelerator presses the button and releases it a moment later.
    QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
    // The click may already have arrived or may come later, so the spy waits up to 2 seconds, and
    // only when it has not.
    EXPECT_TRUE(nextClicks.count() == 1 || nextClicks.wait(2000));
    EXPECT_EQ(nextClicks.count(), 1);
    EXPECT_EQ(backClicks.count(), 0);

    next->setEnabled(false);
    QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
    // The pause gives a delayed click the same chance to appear before the count is checked.
    QTest::qWait(300);
    EXPECT_EQ(nextClicks.count(), 1);  // a disabled button ignores its accelerator

    back->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), back);
    // Space on the focused button clicks it within the key click, so the count is checked at once.
    QTest::keyClick(back, Qt::Key_Space);
    EXPECT_EQ(backClicks.count(), 1);
}
