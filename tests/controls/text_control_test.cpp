// Sorvane's ctlTextControl through the control host, by registered name and
// late binding: registration, key filter, focus colour, frames, layout,
// property bag, overflow and events through older interface identities.
#include "hosted_control.h"

#include <QPlainTextEdit>

using namespace controltest;
using automation::InvokeKind;
using automation::Variant;
using testsupport::raised;
namespace errc = automation::errc;

namespace {

// This control's registered name; the Lestrow control in the other file shares the class name but
// not these identities.
const QString kProgId = QStringLiteral("Sorvane.ctlTextControl");
// Two older event identities and the current one; connectEvents accepts all three, although
// answersTo rejects kEvents as an interface.
const QUuid kEventsV10 = QUuid::fromString(QStringLiteral("{753985df-b49b-4f7f-9403-6f5f7af49541}"));
const QUuid kEventsV11 = QUuid::fromString(QStringLiteral("{1c90030b-dfac-4fe1-b022-0ab8ac482e06}"));
const QUuid kEvents = QUuid::fromString(QStringLiteral("{a1b62c4b-84fa-4a5e-b75c-1bf4a2d552eb}"));

// Identifiers used by number; Text has identifier 0, so the tests read and write it as get(0) and
// put(0).
constexpr int32_t kMaxLength = 0x68030006;
constexpr int32_t kSelLength = 0x68030004;
constexpr int32_t kBackColor = 0x68030002;
constexpr int32_t kControl3D = 0x6003000E;
// SetCaratteri picks the key filter: 1 and 2 change or drop keys, and 0, 5 and 7 let every key
// pass.
constexpr int32_t kSetCaratteri = 0x68030011;

using TextControl = HostedControl;

TEST_F(TextControl, RegisteredWithItsTypeLibrary)
{
    const auto cls = registry.findClass(kProgId);
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->classId, QUuid::fromString(QStringLiteral("{bbc0c1fb-e69e-430c-a67f-d05395e8cb4a}")));
    EXPECT_TRUE(cls->control);
    EXPECT_EQ(cls->miscStatus, 0x28191u);  // site first, visible, inside-out, no link inside, recompose, alignable
    const auto lib = registry.findTypeLibrary(cls->typeLibraryId);
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->id, QUuid::fromString(QStringLiteral("{030cd78c-74f0-4639-bc6a-66c7e8f1ee40}")));
    EXPECT_EQ(lib->version, QStringLiteral("1.2"));
    EXPECT_EQ(lib->helpString, QStringLiteral("Calvenor ZR ocx Casella di Testo"));

    // Created by class identity as well as by registered name.
    auto* c = place(QStringLiteral("{bbc0c1fb-e69e-430c-a67f-d05395e8cb4a}"));
    EXPECT_EQ(c->classInfo().progId, kProgId);
    // The design size 2910 by 1470 is the starting extent; LayoutOfTheInnerBox shows the inner box
    // it gives, 2830 by 1390.
    EXPECT_EQ(c->designSize(), QSizeF(2910, 1470));
    EXPECT_EQ(c->extentWidth(), 2910);
    const automation::InterfaceInfo& iface = c->interfaceInfo();
    EXPECT_TRUE(iface.dual && iface.hidden);
    for (const char* iid : {"{3c212d40-43e2-4473-8ebd-c053973d5421}", "{9e8aea59-6ca9-450a-a72c-e313f23a80fd}",
                            "{d860b874-765a-43aa-9c9e-3820dbbd40d4}"})
        EXPECT_TRUE(c->answersTo(QUuid::fromString(QLatin1String(iid)))) << iid;
    // kEvents is still accepted by connectEvents later, so an event identity is not an interface
    // the object answers to.
    EXPECT_FALSE(c->answersTo(kEvents));

    // The members in slot order, with their identifiers and accesses.
    struct Slot {
        const char* name;
        InvokeKind kind;
        int32_t id;
    };
    // Slot order matters, and within a member the put may come before the get: Locked, ScrollBars
    // and Alignment list Put first, and Font's write is PutRef.
    const Slot declared[] = {
        {"Locked", InvokeKind::Put, 0x68030008},       {"Locked", InvokeKind::Get, 0x68030008},
        {"ScrollBars", InvokeKind::Put, 0x68030007},   {"ScrollBars", InvokeKind::Get, 0x68030007},
        {"Control3D", InvokeKind::Method, 0x6003000E}, {"Control2D", InvokeKind::Method, 0x6003000F},
        {"Text", InvokeKind::Get, 0},                  {"Text", InvokeKind::Put, 0},
        {"MaxLength", InvokeKind::Get, 0x68030006},    {"MaxLength", InvokeKind::Put, 0x68030006},
        {"SelStart", InvokeKind::Get, 0x68030005},     {"SelStart", InvokeKind::Put, 0x68030005},
        {"SelLength", InvokeKind::Get, 0x68030004},    {"SelLength", InvokeKind::Put, 0x68030004},
        {"SelText", InvokeKind::Get, 0x68030003},      {"SelText", InvokeKind::Put, 0x68030003},
        {"BackColor", InvokeKind::Get, 0x68030002},    {"BackColor", InvokeKind::Put, 0x68030002},
        {"Font", InvokeKind::Get, -512},               {"Font", InvokeKind::PutRef, -512},
        {"Enabled", InvokeKind::Get, 0x68030001},      {"Enabled", InvokeKind::Put, 0x68030001},
        {"MultiLine", InvokeKind::Get, 0x68030000},    {"MultiLine", InvokeKind::Put, 0x68030000},
        {"Alignment", InvokeKind::Put, 0x68030010},    {"Alignment", InvokeKind::Get, 0x68030010},
        {"SetCaratteri", InvokeKind::Get, 0x68030011}, {"SetCaratteri", InvokeKind::Put, 0x68030011},
    };
    // ASSERT stops the test before the loop indexes past the members if the counts differ.
    ASSERT_EQ(iface.members.size(), std::size(declared));
    for (size_t i = 0; i < std::size(declared); ++i) {
        EXPECT_EQ(iface.members[i].name, QLatin1String(declared[i].name)) << i;
        EXPECT_EQ(iface.members[i].kind, declared[i].kind) << declared[i].name;
        EXPECT_EQ(iface.members[i].id, declared[i].id) << declared[i].name;
    }
    // Locked and ScrollBars take their value by reference (Locked's parameter is named vLocked);
    // Text's put takes its value directly.
    const auto* lockedPut = iface.find(0x68030008, InvokeKind::Put);
    EXPECT_TRUE(lockedPut->params.at(0).byRef);
    EXPECT_EQ(lockedPut->params.at(0).name, QStringLiteral("vLocked"));
    EXPECT_TRUE(iface.find(0x68030007, InvokeKind::Put)->params.at(0).byRef);
    EXPECT_FALSE(iface.find(0, InvokeKind::Put)->params.at(0).byRef);
    // Text, identifier 0, is the bindable default member, which is why get(0) reads it.
    EXPECT_TRUE(iface.find(0, InvokeKind::Get)->bindable);
    EXPECT_TRUE(iface.find(0, InvokeKind::Get)->defaultBind);
    EXPECT_EQ(iface.find(-512, InvokeKind::Get)->helpString, QStringLiteral("Returns a Font object."));
    EXPECT_EQ(iface.find(0x68030000, InvokeKind::Get)->helpString,
              QStringLiteral("Returns/sets a value that determines whether a control can accept multiple lines of text."));
    // SelStart's get carries no help string at all.
    EXPECT_TRUE(iface.find(0x68030005, InvokeKind::Get)->helpString.isEmpty());

    const automation::EnumerationInfo* set = c->typeLibrary().findEnumeration(QStringLiteral("ZRSetCaratteri"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->id, QUuid::fromString(QStringLiteral("{bfd3b20d-0dea-448e-b40f-b12e74b81289}")));
    // Three members valued 0, 1 and 2, each with its name as help string; member 1, Maiuscole, is
    // the set that uppercases in the next test.
    ASSERT_EQ(set->members.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(set->members[i].value, i);
        EXPECT_EQ(set->members[i].helpString, set->members[i].name);
    }
    EXPECT_EQ(set->members[1].name, QStringLiteral("Maiuscole"));
}

TEST_F(TextControl, KeyFilterByCharacterSet)
{
    struct Case {
        int32_t set;
        QString typed;
        QString expected;
    };
    // Set 1 uppercases only a to z and leaves à, digits and space; set 2 keeps digits, comma,
    // minus and backspace, turns each period into a comma and drops letters, space, plus and
    // carriage return, so "a +\r" leaves nothing; sets 0 and 7 filter nothing.
    const Case cases[] = {
        {1, QStringLiteral("az"), QStringLiteral("AZ")},
        {1, QStringLiteral("à1 "), QStringLiteral("à1 ")},
        {2, QStringLiteral("."), QStringLiteral(",")},
        {2, QStringLiteral("7,-"), QStringLiteral("7,-")},
        {2, QStringLiteral("12\b"), QStringLiteral("1")},
        {2, QStringLiteral("a +\r"), QString()},
        {2, QStringLiteral(".."), QStringLiteral(",,")},
        {2, QStringLiteral("-1.5"), QStringLiteral("-1,5")},
        {0, QStringLiteral("a.+ "), QStringLiteral("a.+ ")},
        {7, QStringLiteral("a.+ "), QStringLiteral("a.+ ")},
    };
    place(kProgId);
    for (const Case& c : cases) {
        // Writing Text is not filtered, so the box is emptied under any set before each case.
        control().put(0, Variant(""));
        // The set is changed while unfocused, then focus is taken before typing.
        control().put(kSetCaratteri, Variant::fromLong(c.set));
        host->focusControl();
        type(c.typed);
        EXPECT_EQ(control().get(0), Variant(c.expected)) << c.set << " " << c.typed.toStdString();
        // Focus leaves after each case so the next one starts with a fresh focus.
        host->focusElsewhere();
    }
}

TEST_F(TextControl, SetCaratteriFiveFromTheBagLetsEveryKeyPassAndIsSavedBack)
{
    automation::PropertyBag bag;
    // 5 lies outside the enumeration's 0 to 2.
    bag.write(QStringLiteral("SetCaratteri"), Variant::fromLong(5), Variant::fromLong(0));
    load(kProgId, bag);
    host->focusControl();
    type(QStringLiteral("a.+"));
    EXPECT_EQ(control().get(0), Variant("a.+"));
    // The value is kept as 5, not clamped, and the save writes it back unchanged.
    EXPECT_EQ(control().get(kSetCaratteri), Variant::fromLong(5));
    const automation::PropertyBag saved = savedBag();
    EXPECT_EQ(saved.value(QStringLiteral("SetCaratteri")), Variant::fromLong(5));
}

TEST_F(TextControl, TextWrittenIsNotFilteredAndRaisesChangeThroughAnOldEventIdentity)
{
    place(kProgId);
    // Events are collected through the oldest identity.
    listen(kEventsV10);
    // Set 2 would drop the letters if typed; the write that follows goes through unfiltered.
    control().put(kSetCaratteri, Variant::fromLong(2));
    host->site().clearNotices();
    control().put(0, Variant("abc.def"));
    EXPECT_EQ(control().get(0), Variant("abc.def"));
    EXPECT_EQ(events, QStringList{"Change"});
    // One Text write gives exactly one Change and one notice named Text.
    EXPECT_EQ(host->site().notices(), QStringList{"Text"});

    // Typing raises Change without a notice.
    host->focusControl();
    // "1" passes set 2 and adds one more Change.
    type(QStringLiteral("1"));
    EXPECT_EQ(events, (QStringList{"Change", "Change"}));
    // The notices are unchanged: typing raises Change but does not notify the site.
    EXPECT_EQ(host->site().notices(), QStringList{"Text"});

    // The double click goes to the inner QPlainTextEdit's viewport, which receives its mouse
    // events, and DblClick arrives as the latest event.
    QTest::mouseDClick(static_cast<QPlainTextEdit*>(part("txtTextControl"))->viewport(), Qt::LeftButton);
    EXPECT_EQ(events.last(), QStringLiteral("DblClick"));

    // Every identity the class lists is accepted; another is refused.
    auto sink = std::make_shared<automation::EventHandlers>();
    // Both further identities connect on a control already listened to under the oldest one.
    control().connectEvents(kEventsV11, sink);
    control().connectEvents(kEvents, sink);
    // A fresh random identity is refused with NoConnection.
    EXPECT_EQ(raised([&] { control().connectEvents(QUuid::createUuid(), sink); }).number(), errc::NoConnection);
}

TEST_F(TextControl, FocusColourIsSavedAndRestored)
{
    place(kProgId);
    // BackColor of a freshly placed control; leaving focus later restores this value.
    const Variant window = Variant::fromLong(int32_t(0x80000005));
    EXPECT_EQ(control().get(kBackColor), window);  // the box's creation colour

    host->focusControl();
    // Focus replaces the stored BackColor with 0x80FFFF.
    EXPECT_EQ(control().get(kBackColor), Variant::fromLong(0x80FFFF));
    // A save while focused stores the focus colour.
    EXPECT_EQ(savedBag().value(QStringLiteral("BackColor")), Variant::fromLong(0x80FFFF));
    // A colour written while focused is replaced by the saved one on leaving.
    control().put(kBackColor, Variant::fromLong(0xFF0000));
    // Leaving restores the colour held when focus arrived and discards the 0xFF0000 written
    // meanwhile.
    host->focusElsewhere();
    EXPECT_EQ(control().get(kBackColor), window);

    // A colour written while unfocused survives a focus and leave, and the box paints 0x00FF00 as
    // (0, 255, 0).
    control().put(kBackColor, Variant::fromLong(0x00FF00));
    host->focusControl();
    host->focusElsewhere();
    EXPECT_EQ(control().get(kBackColor), Variant::fromLong(0x00FF00));
    EXPECT_EQ(part("txtTextControl")->palette().color(QPalette::Base), QColor(0, 255, 0));
}

TEST_F(TextControl, FramesAsTheSurfaceRecordedThem)
{
    auto* c = place(kProgId);
    c->setExtent(1000, 600);
    EXPECT_EQ(surfaceLines(), flatFrame(1000, 600));
    EXPECT_EQ(surfaceLines()[2].x2, 1000);  // the bottom line runs to the full width
    // The following line starts at 980, 20 short of the full width.
    EXPECT_EQ(surfaceLines()[3].x1, 980);

    // Control3D draws the sunken frame at once, without a refresh.
    c->call(kControl3D);
    EXPECT_EQ(surfaceLines(), sunkenFrame(1000, 600));
    host->focusControl();  // focus changes draw nothing
    EXPECT_EQ(surfaceLines(), sunkenFrame(1000, 600));
    // Here a repaint draws the flat frame even after Control3D, whereas the Lestrow control keeps
    // the sunken frame on a repaint while focused.
    c->refresh();
    EXPECT_EQ(surfaceLines(), flatFrame(1000, 600));
    // Control2D is found by name through idOf, and the frame stays flat.
    c->call(c->idOf(QStringLiteral("Control2D")));
    EXPECT_EQ(surfaceLines(), flatFrame(1000, 600));
}

TEST_F(TextControl, PropertiesRoundTripThroughTheBagInOrderWithTheirTypes)
{
    place(kProgId);
    EXPECT_EQ(savedBag().keys(), QStringList{"Font"});  // Arial 8.25 differs from the ambient font

    // The font is written by reference with putRef below, and a get gives back this same object.
    const automation::FontPtr font = automation::Font::create(QStringLiteral("Courier New"), 10, true);
    put("Alignment", Variant::fromLong(2));
    control().put(0, Variant("Toval.mdb"));
    control().put(kBackColor, Variant::fromLong(0xFF));
    control().putRef(automation::dispid::Font, Variant::fromObject(font));
    put("Enabled", Variant::fromBoolean(false));
    control().put(kMaxLength, Variant::fromInteger(40));
    put("MultiLine", Variant::fromBoolean(true));
    put("Locked", Variant::fromBoolean(true));
    put("ScrollBars", Variant::fromLong(2));
    control().put(kSetCaratteri, Variant::fromLong(1));
    // Eight names changed since the last save: Locked and ScrollBars were written but are not
    // listed, though both are still saved.
    EXPECT_EQ(host->site().changedSinceSave(),
              (QStringList{"Alignment", "Text", "BackColor", "Font", "Enabled", "MaxLength", "MultiLine", "SetCaratteri"}));
    EXPECT_EQ(fontOf(control().get(automation::dispid::Font)), font);  // the same object, by reference

    const automation::PropertyBag bag = savedBag();
    // Saving clears the site's dirty state.
    EXPECT_FALSE(host->site().isDirty());
    EXPECT_EQ(bag.keys(), (QStringList{"Alignment", "Text", "BackColor", "Font", "Enabled", "MaxLength", "MultiLine",
                                       "Locked", "ScrollBars", "SetCaratteri"}));
    // MaxLength, written as an Integer, is stored as a Long 40 and reads back as an Integer after
    // the reload.
    const std::pair<const char*, Variant> expected[] = {
        {"Alignment", Variant::fromLong(2)},      {"Text", Variant("Toval.mdb")},
        {"BackColor", Variant::fromLong(0xFF)},   {"Enabled", Variant::fromBoolean(false)},
        {"MaxLength", Variant::fromLong(40)},     {"MultiLine", Variant::fromBoolean(true)},
        {"Locked", Variant::fromBoolean(true)},   {"ScrollBars", Variant::fromLong(2)},
        {"SetCaratteri", Variant::fromLong(1)},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(bag.value(QString::fromLatin1(key)), value) << key;
    // The saved font is compared by look, since the bag holds a font value rather than the object
    // written.
    EXPECT_TRUE(automation::fontOf(bag.value(QStringLiteral("Font")))->sameLook(*font));

    host->reloadBag(dir.filePath(QStringLiteral("control.bag")));
    EXPECT_EQ(get("Alignment"), Variant::fromLong(2));
    EXPECT_EQ(control().get(0), Variant("Toval.mdb"));
    EXPECT_EQ(control().get(kBackColor), Variant::fromLong(0xFF));
    EXPECT_EQ(get("Enabled"), Variant::fromBoolean(false));
    EXPECT_EQ(control().get(kMaxLength), Variant::fromInteger(40));
    EXPECT_EQ(get("MultiLine"), Variant::fromBoolean(true));
    EXPECT_EQ(get("Locked"), Variant::fromBoolean(true));
    EXPECT_EQ(get("ScrollBars"), Variant::fromLong(2));
    EXPECT_EQ(control().get(kSetCaratteri), Variant::fromLong(1));
    EXPECT_TRUE(automation::fontOf(control().get(automation::dispid::Font))->sameLook(*font));
}

TEST_F(TextControl, ABagWithoutKeysGivesTheDefaultsAndTheAmbientFont)
{
    // The ambient font is set before the load so an empty bag takes it.
    host->site().setAmbientFont(automation::Font::create(QStringLiteral("Tahoma"), 9));
    load(kProgId, automation::PropertyBag());
    EXPECT_EQ(control().get(kMaxLength), Variant::fromInteger(0));
    EXPECT_EQ(control().get(kBackColor), Variant::fromLong(int32_t(0x80000005)));
    EXPECT_EQ(get("Enabled"), Variant::fromBoolean(true));
    EXPECT_EQ(control().get(kSetCaratteri), Variant::fromLong(0));
    const automation::FontPtr font = automation::fontOf(control().get(automation::dispid::Font));
    EXPECT_TRUE(font->sameLook(*host->site().ambientFont()));
    EXPECT_NE(font, host->site().ambientFont());  // a copy: the box never changes the host's font
    // Nothing is saved because every value equals its default and the font equals the ambient one;
    // after place() the Arial font differs and is saved.
    EXPECT_TRUE(savedBag().keys().isEmpty());
}

TEST_F(TextControl, IntegerMembersOverflowAbove32767)
{
    place(kProgId);
    // 40000 is above 32767, so writing MaxLength raises Overflow.
    EXPECT_EQ(raised([&] { control().put(kMaxLength, Variant::fromLong(40000)); }).number(), errc::Overflow);

    automation::PropertyBag bag;
    // The load accepts 40000 without error and keeps it: reading it as an Integer overflows, and
    // the save writes the Long 40000 back unchanged.
    bag.write(QStringLiteral("MaxLength"), Variant::fromLong(40000), Variant::fromInteger(0));
    load(kProgId, bag);
    EXPECT_EQ(raised([&] { control().get(kMaxLength); }).number(), errc::Overflow);
    EXPECT_EQ(savedBag().value(QStringLiteral("MaxLength")), Variant::fromLong(40000));

    // 40000 characters with Ctrl+A selected make SelLength 40000, which overflows when read.
    control().put(0, Variant(QString(40000, QLatin1Char('x'))));
    host->focusControl();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(raised([&] { control().get(kSelLength); }).number(), errc::Overflow);
    // A small SelLength written afterwards reads back normally.
    control().put(kSelLength, Variant::fromInteger(5));
    EXPECT_EQ(control().get(kSelLength), Variant::fromInteger(5));
}

TEST_F(TextControl, LayoutOfTheInnerBox)
{
    struct Case {
        double width;
        double height;
        QRectF box;
    };
    // The box sits at (50, 50) with size width - 80 by height - 80, clamped at zero: 81 gives 1,
    // 80 gives 0, and width 30 gives 0 while height 600 gives 520.
    const Case cases[] = {
        {2910, 1470, {50, 50, 2830, 1390}},
        {1000, 315, {50, 50, 920, 235}},
        {81, 81, {50, 50, 1, 1}},
        {80, 80, {50, 50, 0, 0}},  // zero rather than negative
        {30, 600, {50, 50, 0, 520}},
    };
    auto* c = place(kProgId);
    EXPECT_EQ(placeOf("txtTextControl"), QRectF(50, 50, 2830, 1390));
    for (const Case& k : cases) {
        c->setExtent(k.width, k.height);
        EXPECT_EQ(placeOf("txtTextControl"), k.box) << k.width << "x" << k.height;
    }
}

}  // namespace
