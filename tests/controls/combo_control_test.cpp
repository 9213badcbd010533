// Pindrel's ctlComboControl through the control host: registration, the
// layout of the combo and its two shapes, the focus look, the list members,
// run-time-only members at design time, KeyPress by reference and the bag.
#include "hosted_control.h"

using namespace controltest;
using automation::InvokeKind;
using automation::Variant;
using testsupport::raised;
namespace errc = automation::errc;

namespace {

// Every placement and load in this file uses this ProgID. It has to match the class name that the
// fixture's registry holds after SetUp registers the servers.
const QString kProgId = QStringLiteral("Pindrel.ctlComboControl");
// Event interface id handed to listen and connectEvents. The KeyPress test shows that connecting
// under any other id raises NoConnection.
const QUuid kEvents = QUuid::fromString(QStringLiteral("{469FED3D-67D0-4D9C-B328-707212A8C2CC}"));

// Dispatch ids of the control's members, in the order the interface lists them. Text has no
// constant here: it is reached as id 0 through get(0) and put(0).
constexpr int32_t kNewIndex = 0x68030009;
constexpr int32_t kSorted = 0x68030008;
constexpr int32_t kStyle = 0x68030007;
constexpr int32_t kControl3D = 0x6003000C;
constexpr int32_t kControl2D = 0x6003000D;
constexpr int32_t kAddItem = 0x60030011;
constexpr int32_t kBackColor = 0x68030006;
constexpr int32_t kEnabled = 0x68030005;
constexpr int32_t kForeColor = 0x68030004;
constexpr int32_t kRemoveItem = 0x60030014;
constexpr int32_t kList = 0x68030003;
constexpr int32_t kListIndex = 0x68030002;
constexpr int32_t kListCount = 0x68030001;
constexpr int32_t kClear = 0x60030017;
constexpr int32_t kItemData = 0x68030000;

using ComboControl = HostedControl;

// Wraps a UTF-8 literal as a string Variant, so it compares equal to the string Variants that List
// and Text return.
Variant text(const char* s)
{
    return Variant(QString::fromUtf8(s));
}

TEST_F(ComboControl, RegisteredWithItsTypeLibrary)
{
    // Looks the class up by ProgID in the fixture's own registry, which SetUp fills from the three
    // server libraries.
    const auto cls = registry.findClass(kProgId);
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->classId, QUuid::fromString(QStringLiteral("{BFDF343F-3B46-4BFF-BF60-774B8F7810AC}")));
    EXPECT_EQ(cls->miscStatus, 0x20191u);
    const auto lib = registry.findTypeLibrary(cls->typeLibraryId);
    EXPECT_EQ(lib->id, QUuid::fromString(QStringLiteral("{AEA29507-2BFA-4B32-9CFD-C302DB3B7411}")));
    EXPECT_EQ(lib->locale, 0x409u);
    EXPECT_EQ(lib->helpString, QStringLiteral("Calvenor ZR ocx Combobox"));

    auto* c = place(kProgId);
    const automation::TypeLibrary& tl = c->typeLibrary();
    // The type library references two others, and only the second is checked, by id and version.
    ASSERT_EQ(tl.references.size(), 2u);
    EXPECT_EQ(tl.references[1].id, QUuid::fromString(QStringLiteral("{CFC13920-9EF4-11D0-B72F-0000C04D4C0A}")));
    EXPECT_EQ(tl.references[1].version, QStringLiteral("6.0"));
    const automation::InterfaceInfo& iface = c->interfaceInfo();
    EXPECT_EQ(iface.id, QUuid::fromString(QStringLiteral("{9C69669F-4866-436C-9CA5-EFA4DBAB98A7}")));
    QStringList order;
    for (const auto& m : iface.members)
        order << m.name;
    // A property with both a get and a put appears twice in members. Dropping repeats keeps each
    // name's first place, so the list shows the interface order.
    order.removeDuplicates();
    EXPECT_EQ(order, (QStringList{"NewIndex", "Sorted", "Style", "Control3D", "Control2D", "AddItem", "BackColor",
                                  "Enabled", "Font", "ForeColor", "Text", "RemoveItem", "List", "ListIndex", "ListCount",
                                  "Clear", "ItemData"}));
    // Member 1 is Sorted's put, listed before its get, and it takes its new value by reference.
    EXPECT_EQ(iface.members[1].kind, InvokeKind::Put);  // Sorted: the write first, by reference
    EXPECT_TRUE(iface.members[1].params[0].byRef);
    const auto* addItem = iface.find(kAddItem, InvokeKind::Method);
    // AddItem's second parameter is the index. It is optional, and the tests call AddItem both
    // with and without it.
    EXPECT_TRUE(addItem->params[1].optional && addItem->params[1].byRef);
    EXPECT_EQ(addItem->helpString, QStringLiteral("Adds an item to a ListBox or ComboBox control."));
    EXPECT_EQ(iface.find(kRemoveItem, InvokeKind::Method)->helpString,
              QStringLiteral("Removes an item to a ListBox or ComboBox control."));
    EXPECT_TRUE(iface.find(kListIndex, InvokeKind::Get)->nonBrowsable);
    EXPECT_TRUE(iface.find(kListCount, InvokeKind::Get)->nonBrowsable);
    // Id 0 is Text's get, which is not marked bindable.
    EXPECT_FALSE(iface.find(0, InvokeKind::Get)->bindable);
    // Event id 1 is KeyPress. Its key code is passed by reference, so a handler can replace or
    // zero it, as KeyPressHandlerChangesOrDropsTheKey does.
    const auto* keyPress = c->eventInterfaceInfo()->find(1, InvokeKind::Method);
    EXPECT_EQ(keyPress->name, QStringLiteral("KeyPress"));
    EXPECT_TRUE(keyPress->params[0].byRef);
    EXPECT_EQ(keyPress->helpString, QStringLiteral("Occurs when the user presses and releases an ANSI key."));
}

TEST_F(ComboControl, LayoutFollowsTheCombo)
{
    auto* c = place(kProgId);
    // A new control is 4800 by 315 twips.
    EXPECT_EQ(c->extentWidth(), 4800);
    EXPECT_EQ(c->extentHeight(), 315);
    // Style starts at 0, and a bag without Style also gives 0.
    EXPECT_EQ(c->get(kStyle), Variant::fromLong(0));  // first creation

    // At width 1000, the band is inset 30 twips on the left and top: 1000 - 30 = 970 wide and 315
    // - 30 = 285 high. The outline and the combo fill the whole control.
    c->setExtent(1000, 315);
    EXPECT_EQ(placeOf("ShComboControl1"), QRectF(30, 30, 970, 285));
    EXPECT_EQ(placeOf("shComboControl2"), QRectF(0, 0, 1000, 315));
    EXPECT_EQ(placeOf("cmbComboControl"), QRectF(0, 0, 1000, 315));

    // The requested 2000 is ignored and the height snaps back to the combo's 315, while the width
    // of 1500 is kept.
    c->setExtent(1500, 2000);  // the height always follows the combo
    EXPECT_EQ(c->extentHeight(), 315);
    EXPECT_EQ(c->extentWidth(), 1500);
    EXPECT_EQ(placeOf("shComboControl2"), QRectF(0, 0, 1500, 315));

    // A bigger font makes a taller combo, and the control follows it.
    c->putRef(automation::dispid::Font, Variant::fromObject(automation::Font::create(QStringLiteral("Arial"), 12)));
    // After the 12-point font, a request for 100 gives 390. The band follows: 1500 - 30 = 1470
    // wide and 390 - 30 = 360 high.
    c->setExtent(1500, 100);
    EXPECT_EQ(c->extentHeight(), 390);
    EXPECT_EQ(placeOf("ShComboControl1"), QRectF(30, 30, 1470, 360));
}

TEST_F(ComboControl, FocusLookHidesTheShapesAndSetsTheHighlightPair)
{
    auto* c = place(kProgId);
    // These colours are overwritten by the focus look. Leaving the focus later gives 0xFFFFFF and
    // 0, not these values.
    c->put(kBackColor, Variant::fromLong(0x00FF00));
    c->put(kForeColor, Variant::fromLong(0x0000FF));
    QWidget* band = part("ShComboControl1");
    QWidget* outline = part("shComboControl2");
    QWidget* combo = part("cmbComboControl");
    EXPECT_TRUE(band->isVisible() && outline->isVisible());
    // Unfocused: both shapes above the combo, the outline topmost.
    const QObjectList order = c->children();
    EXPECT_LT(order.indexOf(combo), order.indexOf(band));
    EXPECT_LT(order.indexOf(band), order.indexOf(outline));

    host->focusControl();
    // While focused, the colours read as the highlight pair, whatever was set before.
    EXPECT_EQ(c->get(kBackColor), Variant::fromLong(int32_t(0x80000018)));
    EXPECT_EQ(c->get(kForeColor), Variant::fromLong(0xFF));
    EXPECT_FALSE(band->isVisible() || outline->isVisible());
    // Saving while focused stores the highlight pair, not the unfocused colours.
    const automation::PropertyBag whileFocused = savedBag();
    EXPECT_EQ(whileFocused.value(QStringLiteral("BackColor")), Variant::fromLong(int32_t(0x80000018)));
    EXPECT_EQ(whileFocused.value(QStringLiteral("ForeColor")), Variant::fromLong(0xFF));
    c->refresh();  // a repaint while focused keeps the focused look
    EXPECT_FALSE(band->isVisible());

    host->focusElsewhere();
    EXPECT_EQ(c->get(kBackColor), Variant::fromLong(0xFFFFFF));
    EXPECT_EQ(c->get(kForeColor), Variant::fromLong(0));
    EXPECT_TRUE(band->isVisible() && outline->isVisible());

    // Control3D hides both shapes, and the refresh that follows shows them again.
    c->call(kControl3D);  // the host's sunken look lasts until the next repaint
    EXPECT_FALSE(band->isVisible() || outline->isVisible());
    c->refresh();
    EXPECT_TRUE(band->isVisible() && outline->isVisible());
    c->call(kControl2D);
    // After Control2D, the outline is the last child, which puts it on top of the stack.
    EXPECT_EQ(c->children().indexOf(outline), c->children().size() - 1);
}

TEST_F(ComboControl, ListMembersPassThroughToTheCombo)
{
    auto* c = place(kProgId);
    // Records each event name, in arrival order, into the fixture's events list.
    listen(kEvents);
    c->call(kAddItem, {text("pear")});
    c->call(kAddItem, {text("apple")});
    // Unsorted, "apple" is appended after "pear", so NewIndex is 1.
    EXPECT_EQ(c->get(kNewIndex), Variant::fromInteger(1));
    // With index 0, "fig" goes to the front, giving fig, pear, apple. That is why List(1) below is
    // "pear".
    std::vector<Variant> withIndex{text("fig"), Variant::fromInteger(0)};
    c->call(kAddItem, withIndex);
    EXPECT_EQ(c->get(kNewIndex), Variant::fromInteger(0));
    EXPECT_EQ(c->get(kList, {Variant::fromInteger(1)}), text("pear"));
    EXPECT_EQ(c->get(kListCount), Variant::fromInteger(3));

    c->call(kClear);
    // Sorted is set on an empty list, so the three items are kept in order as apple, fig, pear.
    // The last one added, "fig", lands at 1.
    c->put(kSorted, Variant::fromBoolean(true));
    EXPECT_EQ(c->get(kSorted), Variant::fromBoolean(true));
    for (const char* s : {"pear", "apple", "fig"})
        c->call(kAddItem, {text(s)});
    EXPECT_EQ(c->get(kNewIndex), Variant::fromInteger(1));  // between apple and pear
    EXPECT_EQ(c->get(kList, {Variant::fromInteger(0)}), text("apple"));

    // Selecting index 2 picks "pear", and Text follows the selection.
    c->put(kListIndex, Variant::fromInteger(2));
    EXPECT_EQ(c->get(0), text("pear"));
    EXPECT_EQ(c->get(kListIndex), Variant::fromInteger(2));
    // ItemData keeps a Long past the Integer range: 70000 reads back unchanged.
    c->put(kItemData, {Variant::fromInteger(2)}, Variant::fromLong(70000));
    EXPECT_EQ(c->get(kItemData, {Variant::fromInteger(2)}), Variant::fromLong(70000));
    // Replaces "apple" at index 0. Removing index 0 afterwards leaves "fig" first.
    c->put(kList, {Variant::fromInteger(0)}, text("FIG"));
    // Of this test's writes, only the ListIndex and List puts reached the site's notices, in that
    // order.
    EXPECT_EQ(host->site().notices(), (QStringList{"ListIndex", "List"}));

    c->call(kRemoveItem, {Variant::fromInteger(0)});
    EXPECT_EQ(c->get(kListCount), Variant::fromInteger(2));
    EXPECT_EQ(c->get(kList, {Variant::fromInteger(0)}), text("fig"));
    // Only two items remain, so index 9 raises InvalidProcedureCall. raised runs the lambda and
    // returns the caught error.
    EXPECT_EQ(raised([&] { c->call(kRemoveItem, {Variant::fromInteger(9)}); }).number(), errc::InvalidProcedureCall);
    c->call(kClear);
    EXPECT_EQ(c->get(kListCount), Variant::fromInteger(0));
    // Click and Change were among the events recorded during the list operations.
    EXPECT_TRUE(events.contains(QStringLiteral("Click")));
    EXPECT_TRUE(events.contains(QStringLiteral("Change")));
}

TEST_F(ComboControl, RunTimeOnlyMembersRaise387AtDesignTime)
{
    // The second argument of place is user mode, so false places the control at design time.
    auto* c = place(kProgId, false);
    // AddItem itself is allowed at design time.
    c->call(kAddItem, {text("one")});
    c->call(kAddItem, {text("two")});
    // ListIndex rejects a write at design time before the combo is changed.
    EXPECT_EQ(raised([&] { c->put(kListIndex, Variant::fromInteger(1)); }).number(), errc::SetNotPermitted);
    EXPECT_EQ(c->get(kListIndex), Variant::fromInteger(-1));  // the combo was not touched
    // ItemData is refused both when read and when written.
    EXPECT_EQ(raised([&] { c->get(kItemData, {Variant::fromInteger(0)}); }).number(), errc::SetNotPermitted);
    EXPECT_EQ(raised([&] { c->put(kItemData, {Variant::fromInteger(0)}, Variant::fromLong(1)); }).number(),
              errc::SetNotPermitted);
    // The refused writes sent no notices to the site.
    EXPECT_TRUE(host->site().notices().isEmpty());
    EXPECT_EQ(c->get(kListCount), Variant::fromInteger(2));
    EXPECT_EQ(c->get(kList, {Variant::fromInteger(1)}), text("two"));

    // Once the same control is in user mode, the same write succeeds.
    host->setUserMode(true);
    c->put(kListIndex, Variant::fromInteger(1));
    EXPECT_EQ(c->get(kListIndex), Variant::fromInteger(1));
}

TEST_F(ComboControl, KeyPressHandlerChangesOrDropsTheKey)
{
    auto* c = place(kProgId);
    // The handlers are built from the event interface info so that event names map to their ids.
    auto sink = std::make_shared<automation::EventHandlers>(c->eventInterfaceInfo());
    QList<int> codes;
    // The handler gets the arguments by reference: writing 0 drops the key, and writing 'Q'
    // replaces 'q'.
    sink->on(QStringLiteral("KeyPress"), [&](std::vector<Variant>& a) {
        codes << a[0].toInteger();
        if (a[0].toInteger() == 'x')
            a[0] = Variant::fromInteger(0);
        else if (a[0].toInteger() == 'q')
            a[0] = Variant::fromInteger('Q');
    });
    c->connectEvents(kEvents, sink);
    host->focusControl();
    // Keys are sent straight to the focused widget. For "axqb": a is kept, x is dropped, q becomes
    // Q and b is kept, which gives "aQb".
    type(QStringLiteral("axqb"));
    EXPECT_EQ(c->get(0), text("aQb"));
    // The handler saw each key as typed, before any of its own changes.
    EXPECT_EQ(codes, (QList<int>{'a', 'x', 'q', 'b'}));
    EXPECT_EQ(raised([&] { c->connectEvents(QUuid::createUuid(), sink); }).number(), errc::NoConnection);
}

TEST_F(ComboControl, BagRoundTripWithDefaultsAndTypes)
{
    auto* c = place(kProgId);
    // Nothing differs from the defaults yet, so nothing is written.
    EXPECT_TRUE(savedBag().keys().isEmpty());  // its creation font is the host's default ambient font

    const automation::FontPtr font = automation::Font::create(QStringLiteral("Arial"), 9, false, true);
    c->put(kBackColor, Variant::fromLong(0xC0FFC0));
    c->put(kEnabled, Variant::fromBoolean(false));
    c->putRef(automation::dispid::Font, Variant::fromObject(font));
    // The Font get returns the very object that was put by reference.
    EXPECT_EQ(automation::fontOf(c->get(automation::dispid::Font)), font);
    c->put(kForeColor, Variant::fromLong(0x800000));
    c->put(0, text("Bilancio"));
    c->put(kStyle, Variant::fromLong(1));
    // The list items and Sorted are not part of the bag, so after the reload the list is empty and
    // Sorted is false.
    c->call(kAddItem, {text("not saved")});
    c->put(kSorted, Variant::fromBoolean(true));
    const automation::PropertyBag bag = savedBag();
    // Only members that differ from their defaults are saved, and in this order.
    EXPECT_EQ(bag.keys(), (QStringList{"BackColor", "Enabled", "Font", "ForeColor", "Text", "Style"}));
    EXPECT_EQ(bag.value(QStringLiteral("BackColor")), Variant::fromLong(0xC0FFC0));
    EXPECT_EQ(bag.value(QStringLiteral("Enabled")), Variant::fromBoolean(false));
    EXPECT_EQ(bag.value(QStringLiteral("ForeColor")), Variant::fromLong(0x800000));
    EXPECT_EQ(bag.value(QStringLiteral("Text")), text("Bilancio"));
    EXPECT_EQ(bag.value(QStringLiteral("Style")), Variant::fromLong(1));

    // Reloading builds a new control from the file, so c is pointed at it.
    c = host->reloadBag(dir.filePath(QStringLiteral("control.bag")));
    EXPECT_EQ(c->get(kStyle), Variant::fromLong(1));
    EXPECT_EQ(c->get(0), text("Bilancio"));
    EXPECT_EQ(c->get(kForeColor), Variant::fromLong(0x800000));
    EXPECT_EQ(c->get(kEnabled), Variant::fromBoolean(false));
    // The font is rebuilt from the bag, so it is compared by look rather than by identity.
    EXPECT_TRUE(automation::fontOf(c->get(automation::dispid::Font))->sameLook(*font));
    EXPECT_EQ(c->get(kListCount), Variant::fromInteger(0));
    EXPECT_EQ(c->get(kSorted), Variant::fromBoolean(false));

    // A bag without "Style" or "Font": style 0 and the host's ambient font.
    host->site().setAmbientFont(automation::Font::create(QStringLiteral("Tahoma"), 8));
    c = load(kProgId, automation::PropertyBag());
    EXPECT_EQ(c->get(kStyle), Variant::fromLong(0));
    EXPECT_TRUE(automation::fontOf(c->get(automation::dispid::Font))->sameLook(*host->site().ambientFont()));
    // These are the default colours, so saving again yields an empty bag.
    EXPECT_EQ(c->get(kBackColor), Variant::fromLong(int32_t(0x80000005)));
    EXPECT_EQ(c->get(kForeColor), Variant::fromLong(int32_t(0x80000008)));
    EXPECT_TRUE(savedBag().keys().isEmpty());
}

TEST_F(ComboControl, IntegerMembersOverflowAbove32767)
{
    auto* c = place(kProgId);
    // 32769 items give ListCount 32769 and a last NewIndex of 32768, both past 32767, so both
    // reads raise Overflow.
    for (int i = 0; i < 32769; ++i)
        c->call(kAddItem, {Variant(QString::number(i))});
    EXPECT_EQ(raised([&] { c->get(kListCount); }).number(), errc::Overflow);
    EXPECT_EQ(raised([&] { c->get(kNewIndex); }).number(), errc::Overflow);
    // 32767 is the largest index the Integer can hold, while the Long 32768 raises Overflow on
    // write.
    c->put(kListIndex, Variant::fromInteger(32767));
    EXPECT_EQ(c->get(kListIndex), Variant::fromInteger(32767));
    EXPECT_EQ(raised([&] { c->put(kListIndex, Variant::fromLong(32768)); }).number(), errc::Overflow);
}

}  // namespace
