// Lestrow's ctlTextControl through the control host: its own identities,
// the fixed focus look with the sunken frame, keys reaching the box
// unchanged, its shorter load and its save.
#include "hosted_control.h"

using namespace controltest;
using automation::InvokeKind;
using automation::Variant;
using testsupport::raised;
namespace errc = automation::errc;

namespace {

const QString kProgId = QStringLiteral("Lestrow.ctlTextControl");
const QUuid kEvents = QUuid::fromString(QStringLiteral("{d8a9faf0-6d77-4a2a-8cf0-a8d8e78e40df}"));

// Member identifiers as this control's interface lists them; they differ from the Sorvane
// control's, where Text is 0, Locked is 0x68030008 and Control3D is 0x6003000E, so the two test
// files cannot share constants.
constexpr int32_t kLocked = 0x6803000A;
constexpr int32_t kScrollBars = 0x68030009;
constexpr int32_t kControl3D = 0x60030010;
constexpr int32_t kAlignment = 0x68030008;
constexpr int32_t kText = 0x68030007;
constexpr int32_t kMaxLength = 0x68030006;
constexpr int32_t kBackColor = 0x68030002;
constexpr int32_t kEnabled = 0x68030001;
constexpr int32_t kMultiLine = 0x68030000;

using StandardBoxTextControl = HostedControl;

TEST_F(StandardBoxTextControl, ItsOwnIdentitiesAndMembers)
{
    const auto cls = registry.findClass(kProgId);
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->classId, QUuid::fromString(QStringLiteral("{93e78dbc-bccd-48dc-ba52-a058dd14e7f4}")));
    EXPECT_EQ(cls->miscStatus, 0x20191u);  // as Sorvane's, but not alignable
    const auto lib = registry.findTypeLibrary(cls->typeLibraryId);
    EXPECT_EQ(lib->id, QUuid::fromString(QStringLiteral("{87365cc6-8a35-4e28-9852-11a18d2045a2}")));
    EXPECT_EQ(lib->version, QStringLiteral("1.0"));
    EXPECT_EQ(lib->helpString, QStringLiteral("Calvenor ZR Ocx TextBox"));

    auto* c = place(kProgId);
    const automation::InterfaceInfo& iface = c->interfaceInfo();
    EXPECT_EQ(iface.id, QUuid::fromString(QStringLiteral("{6ee2bbf0-a88a-4722-8c02-f68087c37ac0}")));
    EXPECT_TRUE(iface.aliases.empty());
    EXPECT_TRUE(c->typeLibrary().enumerations.empty());
    QStringList order;
    for (const auto& m : iface.members)
        order << QStringLiteral("%1 %2 %3").arg(m.name).arg(int(m.kind)).arg(m.id, 0, 16);
    EXPECT_EQ(order, (QStringList{"Locked 4 6803000a",   "Locked 2 6803000a",   "ScrollBars 2 68030009",
                                  "Control3D 1 60030010", "Control2D 1 60030011", "Alignment 2 68030008",
                                  "Alignment 4 68030008", "Text 2 68030007",     "Text 4 68030007",
                                  "MaxLength 2 68030006", "MaxLength 4 68030006", "SelStart 2 68030005",
                                  "SelStart 4 68030005",  "SelLength 2 68030004", "SelLength 4 68030004",
                                  "SelText 2 68030003",   "SelText 4 68030003",   "BackColor 2 68030002",
                                  "BackColor 4 68030002", "Font 2 -200",          "Font 8 -200",
                                  "Enabled 2 68030001",   "Enabled 4 68030001",   "MultiLine 2 68030000",
                                  "MultiLine 4 68030000"}));
    // Sorvane's Text has identifier 0 and a bindable get, but here Text has its own identifier and
    // its get is not bindable.
    EXPECT_FALSE(iface.find(kText, InvokeKind::Get)->bindable);
    // Text is no default member here, and ScrollBars cannot be written.
    EXPECT_EQ(raised([&] { c->get(0); }).number(), errc::MemberNotFound);
    EXPECT_EQ(raised([&] { c->put(kScrollBars, Variant::fromInteger(2)); }).number(), errc::MemberNotFound);
    EXPECT_EQ(raised([&] { c->get(0x68030011); }).number(), errc::MemberNotFound);  // no SetCaratteri
    EXPECT_EQ(iface.find(kBackColor, InvokeKind::Get)->helpString,
              QStringLiteral("Returns/sets the background color used to display text and graphics in an object."));

    // Its events only under its own identity.
    auto sink = std::make_shared<automation::EventHandlers>();
    // Connecting under the control's own event identity must succeed without raising.
    c->connectEvents(kEvents, sink);
    EXPECT_EQ(raised([&] {
                  // This is the identity the Sorvane control accepts as its current one, so
                  // sharing the class name does not share the event identity.
                  c->connectEvents(QUuid::fromString(QStringLiteral("{a1b62c4b-84fa-4a5e-b75c-1bf4a2d552eb}")), sink);
              }).number(),
              errc::NoConnection);
}

TEST_F(StandardBoxTextControl, FixedFocusLookWithTheSunkenFrame)
{
    auto* c = place(kProgId);
    // At 1000 by 400 the inner box comes out at 920 by 320 from (50, 50), checked at the end of
    // the test.
    c->setExtent(1000, 400);
    QWidget* box = part("txtTextControl");
    // The long is read with red in its low byte, so 0xFF0000 paints the box's base blue, (0, 0,
    // 255).
    c->put(kBackColor, Variant::fromLong(0xFF0000));
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0, 0, 255));
    EXPECT_EQ(surfaceLines(), flatFrame(1000, 400));

    host->focusControl();
    // Focus replaces the stored BackColor itself, not only the painted colour, and turns the text
    // red.
    EXPECT_EQ(c->get(kBackColor), Variant::fromLong(int32_t(0x80000018)));
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(surfaceLines(), sunkenFrame(1000, 400));
    c->refresh();  // a repaint while focused keeps the sunken frame
    EXPECT_EQ(surfaceLines(), sunkenFrame(1000, 400));

    host->focusElsewhere();
    // Leaving focus sets white rather than restoring the blue written before focus, and that white
    // is what the next save stores.
    EXPECT_EQ(c->get(kBackColor), Variant::fromLong(0xFFFFFF));
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(0, 0, 0));
    EXPECT_EQ(surfaceLines(), flatFrame(1000, 400));
    EXPECT_EQ(savedBag().value(QStringLiteral("BackColor")), Variant::fromLong(0xFFFFFF));

    // Control3D called while unfocused does not make the following repaint sunken; here the sunken
    // frame follows focus alone.
    c->call(kControl3D);
    c->refresh();  // without focus a repaint draws the flat frame
    EXPECT_EQ(surfaceLines(), flatFrame(1000, 400));
    // 1000 - 80 = 920 and 400 - 80 = 320: the box sits 50 in from the top and left and 30 in from
    // the far edges, as in the Sorvane layout.
    EXPECT_EQ(placeOf("txtTextControl"), QRectF(50, 50, 920, 320));
}

TEST_F(StandardBoxTextControl, EveryKeyReachesTheBoxUnchanged)
{
    auto* c = place(kProgId);
    // From here the names of events raised under kEvents are collected in events.
    listen(kEvents);
    host->focusControl();
    // Three printable characters give three Change events; the carriage return is neither inserted
    // nor reported, and case and the period pass as typed.
    type(QStringLiteral(".aZ\r"));
    EXPECT_EQ(c->get(kText), Variant(".aZ"));  // single line: carriage return breaks no line
    EXPECT_EQ(events, (QStringList{"Change", "Change", "Change"}));
}

TEST_F(StandardBoxTextControl, MultiLineAndScrollBarsStayFixed)
{
    automation::PropertyBag bag;
    // The bag holds MultiLine true and ScrollBars 2, each with a different default, and the load
    // still ignores both.
    bag.write(QStringLiteral("MultiLine"), Variant::fromBoolean(true), Variant::fromBoolean(false));
    bag.write(QStringLiteral("ScrollBars"), Variant::fromLong(2), Variant::fromLong(0));
    auto* c = load(kProgId, bag);
    EXPECT_EQ(c->get(kMultiLine), Variant::fromBoolean(false));
    // ScrollBars reads back as an Integer 0 although the bag held a Long.
    EXPECT_EQ(c->get(kScrollBars), Variant::fromInteger(0));

    // A write marks the property and changes nothing else.
    c->put(kMultiLine, Variant::fromBoolean(true));
    // The site is told of the write by name even though the value stays false.
    EXPECT_EQ(host->site().notices(), QStringList{"MultiLine"});
    EXPECT_EQ(c->get(kMultiLine), Variant::fromBoolean(false));
    // MultiLine is not among the saved keys at all, whatever was written.
    EXPECT_FALSE(savedBag().contains(QStringLiteral("MultiLine")));
}

TEST_F(StandardBoxTextControl, ShorterLoadAndFullSaveWithTheirTypes)
{
    auto* c = place(kProgId);
    // Alignment is written as a Long but saved as an Integer; MaxLength goes the other way,
    // written as an Integer and saved as a Long.
    c->put(kAlignment, Variant::fromLong(1));
    c->put(kText, Variant("TeskDATA"));
    c->put(kBackColor, Variant::fromLong(0x00FFFF));
    c->put(kEnabled, Variant::fromBoolean(false));
    c->put(kMaxLength, Variant::fromInteger(40));
    c->put(kLocked, Variant::fromBoolean(true));
    const automation::PropertyBag bag = savedBag();
    // Seven keys in this order, without MultiLine or ScrollBars; Font is saved although it was
    // never written.
    EXPECT_EQ(bag.keys(), (QStringList{"Alignment", "Text", "BackColor", "Font", "Enabled", "MaxLength", "Locked"}));
    EXPECT_EQ(bag.value(QStringLiteral("Alignment")), Variant::fromInteger(1));
    EXPECT_EQ(bag.value(QStringLiteral("BackColor")), Variant::fromLong(0x00FFFF));
    EXPECT_EQ(bag.value(QStringLiteral("MaxLength")), Variant::fromLong(40));
    EXPECT_EQ(bag.value(QStringLiteral("Locked")), Variant::fromBoolean(true));

    // c is rebound to the control the reload from the saved file returns.
    c = host->reloadBag(dir.filePath(QStringLiteral("control.bag")));
    // Alignment, saved as an Integer, reads back as a Long again.
    EXPECT_EQ(c->get(kAlignment), Variant::fromLong(1));
    EXPECT_EQ(c->get(kText), Variant("TeskDATA"));
    EXPECT_EQ(c->get(kEnabled), Variant::fromBoolean(false));
    EXPECT_EQ(c->get(kMaxLength), Variant::fromInteger(40));
    EXPECT_EQ(c->get(kLocked), Variant::fromBoolean(true));

    // A bag without "MaxLength" leaves it at 0.
    c = load(kProgId, automation::PropertyBag());
    EXPECT_EQ(c->get(kMaxLength), Variant::fromInteger(0));
}

TEST_F(StandardBoxTextControl, AlignmentOutsideSixteenBitsOverflowsBeforeTheBox)
{
    auto* c = place(kProgId);
    // A known value and empty notices first, so the failed write's lack of effect can be checked.
    c->put(kAlignment, Variant::fromLong(2));
    host->site().clearNotices();
    // 70000 lies outside 16 bits, so the write fails before reaching the box: the value stays 2
    // and no notice is sent.
    EXPECT_EQ(raised([&] { c->put(kAlignment, Variant::fromLong(70000)); }).number(), errc::Overflow);
    EXPECT_EQ(c->get(kAlignment), Variant::fromLong(2));
    EXPECT_TRUE(host->site().notices().isEmpty());

    automation::PropertyBag bag;
    bag.write(QStringLiteral("Alignment"), Variant::fromLong(70000), Variant::fromLong(0));
    bag.write(QStringLiteral("Text"), Variant("never"), Variant(""));
    // With user mode set, the load's error comes out of host->load.
    host->setUserMode(true);
    EXPECT_EQ(raised([&] { host->load(kProgId, bag); }).number(), errc::Overflow);
    // Text follows Alignment in the bag; it stays empty because the load read Alignment first and
    // stopped there.
    EXPECT_EQ(control().get(kText), Variant(""));  // the load stopped at its first step
    // 32768 is one past 32767, so MaxLength's bound is the largest signed 16-bit value.
    EXPECT_EQ(raised([&] { control().put(kMaxLength, Variant::fromLong(32768)); }).number(), errc::Overflow);
}

}  // namespace
