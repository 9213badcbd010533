// The automation core: late binding against metadata, events by interface
// identity, shared fonts and the property bag with its defaults and types.
#include "automation/dispatch.h"
#include "automation/events.h"
#include "automation/font.h"
#include "automation/property_bag.h"
#include "automation/variant_array.h"
#include "support/raised.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace automation;
using testsupport::raised;

namespace {

// Builds metadata under a fresh random id. X has a get and a put at id 0, Item at id 5 takes one
// Integer index, and Swap at id 6 takes one required and one optional by-reference Long.
InterfaceInfo pointInterface()
{
    InterfaceInfo i = InterfaceInfo::make(QStringLiteral("_cPoint"), QUuid::createUuid(), true, true);
    i.members = {
        propertyGet(QStringLiteral("X"), 0, QStringLiteral("Integer")),
        propertyPut(QStringLiteral("X"), 0, QStringLiteral("Integer"), byVal(QStringLiteral("v"), QStringLiteral("Integer"))),
        propertyGet(QStringLiteral("Item"), 5, QStringLiteral("String"), {byVal(QStringLiteral("Index"), QStringLiteral("Integer"))}),
        method(QStringLiteral("Swap"), 6,
               {byRef(QStringLiteral("A"), QStringLiteral("Long")),
                optional(byRef(QStringLiteral("B"), QStringLiteral("Long")), Variant::fromLong(0))}),
    };
    return i;
}

// The table binds handlers by member id and kind. invoke checks the arguments against the metadata
// before calling a handler, so the handlers here can index their arguments without checking.
TEST(Dispatch, MembersByIdentifierWithArgumentChecks)
{
    const InterfaceInfo info = pointInterface();
    DispatchTable table(info);
    int16_t x = 3;
    table.bind(0, InvokeKind::Get, [&](auto&) { return Variant::fromInteger(x); });
    table.bind(0, InvokeKind::Put, [&](auto& a) { x = a[0].toInteger(); return Variant(); });
    table.bind(5, InvokeKind::Get, [&](auto& a) { return Variant(QStringLiteral("item %1").arg(a[0].toInteger())); });
    // The handler sees only the arguments the caller passed. With two it swaps them, and with one
    // it negates the first, because the optional argument's default is not filled in.
    table.bind(6, InvokeKind::Method, [&](std::vector<Variant>& a) {
        const Variant first = a[0];
        if (a.size() > 1) {
            a[0] = a[1];
            a[1] = first;
        } else {
            a[0] = Variant::fromLong(-first.toLong());
        }
        return Variant();
    });

    std::vector<Variant> none;
    EXPECT_EQ(table.invoke(0, InvokeKind::Get, none), Variant::fromInteger(3));
    std::vector<Variant> put{Variant::fromLong(40000)};
    // 40000 does not fit X's declared Integer type (16-bit, at most 32767), so invoke raises
    // Overflow.
    EXPECT_EQ(raised([&] { table.invoke(0, InvokeKind::Put, put); }).number(), errc::Overflow);
    std::vector<Variant> index{Variant::fromInteger(2)};
    EXPECT_EQ(table.invoke(5, InvokeKind::Get, index), Variant("item 2"));

    // By-reference arguments come back; a missing optional stays missing.
    std::vector<Variant> both{Variant::fromLong(1), Variant::fromLong(2)};
    table.invoke(6, InvokeKind::Method, both);
    EXPECT_EQ(both[0], Variant::fromLong(2));
    EXPECT_EQ(both[1], Variant::fromLong(1));
    // With one argument the handler takes its one-argument branch: 9 becomes -9, and the value
    // written to a[0] is seen by the caller.
    std::vector<Variant> one{Variant::fromLong(9)};
    table.invoke(6, InvokeKind::Method, one);
    EXPECT_EQ(one[0], Variant::fromLong(-9));

    struct Case {
        int32_t id;
        InvokeKind kind;
        size_t args;
        int32_t error;
    };
    // A member or kind not in the metadata (99, or a put on 5) gives MemberNotFound. A wrong
    // argument count gives WrongArguments: 5 without its index, 6 with 3 of at most 2, and X's get
    // with an extra argument.
    for (const Case& c : {Case{99, InvokeKind::Get, 0, errc::MemberNotFound},
                          Case{5, InvokeKind::Put, 2, errc::MemberNotFound},
                          Case{5, InvokeKind::Get, 0, errc::WrongArguments},
                          Case{6, InvokeKind::Method, 3, errc::WrongArguments},
                          Case{0, InvokeKind::Get, 1, errc::WrongArguments}}) {
        std::vector<Variant> args(c.args, Variant::fromInteger(1));
        EXPECT_EQ(raised([&] { table.invoke(c.id, c.kind, args); }).number(), c.error) << c.id;
    }
    // Binding an id that the metadata lacks throws logic_error at bind time instead of a runtime
    // error number.
    EXPECT_THROW(table.bind(7, InvokeKind::Get, [](auto&) { return Variant(); }), std::logic_error);
}

TEST(Events, AcceptedUnderCurrentIdentityAndAliasesWithByReferenceArguments)
{
    // The alias gives the same event interface a second, older identity, and a sink may connect
    // under either one.
    InterfaceInfo events = InterfaceInfo::make(QStringLiteral("__cKeys"), QUuid::createUuid());
    const QUuid old = QUuid::createUuid();
    events.aliases = {{QStringLiteral("__cKeys___v0"), old, QStringLiteral("1.0")}};
    events.members = {method(QStringLiteral("KeyPress"), 1, {byRef(QStringLiteral("KeyAscii"), QStringLiteral("Integer"))})};
    EventSource source(events);

    QStringList seen;
    auto upper = std::make_shared<EventHandlers>(&events);
    // The name is matched without regard to case: "keypress" finds KeyPress. The handler subtracts
    // 32, so 'a' (97) becomes 'A' (65).
    upper->on(QStringLiteral("keypress"), [&](std::vector<Variant>& a) {
        seen << QStringLiteral("upper %1").arg(a[0].toInteger());
        a[0] = Variant::fromInteger(int16_t(a[0].toInteger() - 32));
    });
    auto dropper = std::make_shared<EventHandlers>(&events);
    dropper->on(1, [&](std::vector<Variant>& a) {
        seen << QStringLiteral("drop %1").arg(a[0].toInteger());
        if (a[0].toInteger() == 'B')
            a[0] = Variant::fromInteger(0);
    });
    // Handlers run in the order they were connected. dropper sees upper's result, so 'b' (98)
    // becomes 66 ('B') and then 0.
    source.connect(events.id, upper);
    const int cookie = source.connect(old, dropper);
    // An id that is neither the current one nor an alias is refused with NoConnection.
    EXPECT_EQ(raised([&] { source.connect(QUuid::createUuid(), dropper); }).number(), errc::NoConnection);
    // Naming an event the interface lacks raises MemberNotFound as soon as the handler is
    // registered.
    EXPECT_EQ(raised([&] { EventHandlers(&events).on(QStringLiteral("Click"), {}); }).number(), errc::MemberNotFound);

    std::vector<Variant> key{Variant::fromInteger('a')};
    source.raise(1, key);
    EXPECT_EQ(key[0], Variant::fromInteger('A'));
    key = {Variant::fromInteger('b')};
    source.raise(1, key);
    EXPECT_EQ(key[0], Variant::fromInteger(0));
    EXPECT_EQ(seen, (QStringList{"upper 97", "drop 65", "upper 98", "drop 66"}));

    // The cookie that connect returned removes only dropper. upper still turns 'b' into 'B'.
    source.disconnect(cookie);
    key = {Variant::fromInteger('b')};
    source.raise(1, key);
    EXPECT_EQ(key[0], Variant::fromInteger('B'));
}

// One write-back case: the declared type name of the by-reference parameter, the value a handler
// writes, and either the value stored after conversion or the error raised.
struct WriteBack {
    const char* type;
    Variant written;
    std::optional<Variant> stored;  // none: the write is refused
    int32_t error = 0;
};

TEST(Events, WhatAHandlerWritesBackIsStoredAsTheDeclaredType)
{
    TypeLibrary library;
    // Declaring Command as an enumeration lets that type name resolve through the library passed
    // to the source.
    library.enumerations = {{QStringLiteral("Command"), QUuid::createUuid(), {}}};
    const WriteBack cases[] = {
        {"Integer", Variant::fromLong(70000), {}, errc::Overflow},
        {"Integer", Variant::fromLong(-70000), {}, errc::Overflow},
        {"Integer", Variant("testo"), {}, errc::TypeMismatch},
        {"Integer", Variant("81"), Variant::fromInteger(81)},
        {"Integer", Variant::fromDouble(2.5), Variant::fromInteger(2)},  // CInt rounds half to even
        {"Integer", Variant::null(), {}, errc::InvalidUseOfNull},
        {"Boolean", Variant::fromInteger(5), Variant::fromBoolean(true)},
        {"Boolean", Variant("forse"), {}, errc::TypeMismatch},
        {"Command", Variant::fromDouble(3e10), {}, errc::Overflow},  // an enumeration is a Long
        {"Command", Variant::fromInteger(2), Variant::fromLong(2)},
        {"String", Variant::fromLong(7), Variant("7")},
        {"Variant", Variant::fromDouble(3e10), Variant::fromDouble(3e10)},
    };
    for (const WriteBack& c : cases) {
        // The trace labels each case with the declared type, the written value's type and the
        // value, and leaves the text empty for a null.
        SCOPED_TRACE(std::string(c.type) + " <- " + c.written.typeName().toStdString() + " " +
                     (c.written.isNull() ? std::string() : c.written.toString().toStdString()));
        InterfaceInfo events = InterfaceInfo::make(QStringLiteral("__cSample"), QUuid::createUuid());
        events.members = {method(QStringLiteral("Changed"), 1,
                                 {byVal(QStringLiteral("Before"), QStringLiteral("Integer")),
                                  byRef(QStringLiteral("Value"), QString::fromLatin1(c.type))})};
        // The source gets the library so that it can resolve the declared types when it converts
        // what a handler writes back.
        EventSource source(events, &library);
        auto sink = std::make_shared<EventHandlers>(&events);
        // The handler writes both arguments, but only the by-reference one is checked and
        // converted.
        sink->on(1, [&](std::vector<Variant>& a) {
            a[0] = Variant("by value: never checked");
            a[1] = c.written;
        });
        source.connect(events.id, sink);
        const Variant before = Variant::fromInteger(1);
        std::vector<Variant> args{Variant::fromInteger(0), before};
        // A case either stores the converted value or raises its error, and a refused write leaves
        // the caller's argument at its earlier value of 1.
        if (c.stored) {
            source.raise(1, args);
            EXPECT_EQ(args[1], *c.stored);
        } else {
            EXPECT_EQ(raised([&] { source.raise(1, args); }).number(), c.error);
            EXPECT_EQ(args[1], before);  // the refused write leaves the value it had
        }
    }
}

TEST(Font, SharedByReferenceAndListenedTo)
{
    // FontPtr is shared: a change made through one holder is seen through every other, and
    // notifies every subscriber.
    const FontPtr font = Font::create(QStringLiteral("Arial"), 8.25);
    const FontPtr holder = font;  // a second holder of the same object
    int changes = 0;
    const int token = font->subscribe([&] { ++changes; });
    holder->setBold(true);
    EXPECT_TRUE(font->bold());
    // Setting bold also makes the weight read 700.
    EXPECT_EQ(font->weight(), 700);
    EXPECT_EQ(changes, 1);
    // After unsubscribing with its token, the callback gets no further calls, so the italic change
    // leaves the count at 1.
    font->unsubscribe(token);
    holder->setItalic(true);
    EXPECT_EQ(changes, 1);

    // clone gives a distinct object with the same look, and the copy can then change on its own.
    const FontPtr copy = font->clone();
    EXPECT_NE(copy, font);
    EXPECT_TRUE(copy->sameLook(*font));
    copy->setSize(9);
    EXPECT_FALSE(copy->sameLook(*font));
    // A size of 0 is refused with error number 380.
    EXPECT_EQ(raised([&] { copy->setSize(0); }).number(), 380);
    // fontOf gives the font inside an object variant and null for a variant that holds no font.
    EXPECT_EQ(fontOf(Variant::fromObject(font)), font);
    EXPECT_EQ(fontOf(Variant::fromLong(1)), nullptr);
}

// write stores a value only when it differs from its default. Integer and Long compare equal
// across widths, and fonts compare by look. The string "0" still differs from "".
TEST(PropertyBag, DefaultsAsVbKeepsThem)
{
    PropertyBag bag;
    const FontPtr ambient = Font::create(QStringLiteral("MS Sans Serif"), 8.25);
    struct Case {
        const char* key;
        Variant value;
        Variant defaultValue;
        bool stored;
    };
    const Case cases[] = {
        {"MaxLength", Variant::fromLong(0), Variant::fromInteger(0), false},  // equal across widths
        {"Alignment", Variant::fromInteger(0), Variant::fromLong(0), false},
        {"Enabled", Variant::fromBoolean(true), Variant::fromBoolean(true), false},
        {"Text", Variant(""), Variant(""), false},
        {"Font", Variant::fromObject(ambient->clone()), Variant::fromObject(ambient), false},
        {"BackColor", Variant::fromLong(int32_t(0x80000005)), Variant::fromLong(int32_t(0x80000005)), false},
        {"Locked", Variant::fromBoolean(true), Variant::fromBoolean(false), true},
        {"Caption", Variant("0"), Variant(""), true},
        {"Size", Variant::fromLong(40), Variant::fromInteger(0), true},
    };
    for (const Case& c : cases)
        bag.write(QString::fromLatin1(c.key), c.value, c.defaultValue);
    for (const Case& c : cases) {
        EXPECT_EQ(bag.contains(QString::fromLatin1(c.key)), c.stored) << c.key;
        // Reading gives the stored value with its own type, or the default.
        const Variant back = bag.read(QString::fromLatin1(c.key), Variant::fromInteger(-1));
        EXPECT_EQ(back, c.stored ? c.value : Variant::fromInteger(-1)) << c.key;
    }
    // keys lists only the stored entries, in the order they were written.
    EXPECT_EQ(bag.keys(), (QStringList{"Locked", "Caption", "Size"}));

    // Writing the default later removes the earlier value.
    bag.write(QStringLiteral("Locked"), Variant::fromBoolean(false), Variant::fromBoolean(false));
    EXPECT_FALSE(bag.contains(QStringLiteral("Locked")));
}

// Saving and loading keep the key order, the Integer-versus-Long types, text with non-ASCII
// characters, newlines and quotes, a Long with its top bit set, and a font's look.
TEST(PropertyBag, TypesAndOrderSurviveTheDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.bag"));
    const FontPtr font = Font::create(QStringLiteral("Arial"), 8.25, true);
    font->setUnderline(true);
    PropertyBag bag;
    bag.write(QStringLiteral("Alignment"), Variant::fromInteger(2), Variant::fromLong(0));
    bag.write(QStringLiteral("Text"), Variant(QStringLiteral("à €\n\"x\"")), Variant(""));
    bag.write(QStringLiteral("BackColor"), Variant::fromLong(int32_t(0x80000018)), Variant::fromLong(0));
    bag.write(QStringLiteral("Font"), Variant::fromObject(font), Variant::fromObject(Font::create("MS Sans Serif", 8.25)));
    bag.write(QStringLiteral("Enabled"), Variant::fromBoolean(false), Variant::fromBoolean(true));
    bag.write(QStringLiteral("MaxLength"), Variant::fromLong(40), Variant::fromInteger(0));
    bag.saveToFile(path);

    const PropertyBag back = PropertyBag::loadFromFile(path);
    EXPECT_EQ(back.keys(), bag.keys());
    EXPECT_EQ(back.value(QStringLiteral("Alignment")), Variant::fromInteger(2));
    EXPECT_EQ(back.value(QStringLiteral("Text")), Variant(QStringLiteral("à €\n\"x\"")));
    EXPECT_EQ(back.value(QStringLiteral("BackColor")), Variant::fromLong(int32_t(0x80000018)));
    EXPECT_EQ(back.value(QStringLiteral("Enabled")), Variant::fromBoolean(false));
    EXPECT_EQ(back.value(QStringLiteral("MaxLength")), Variant::fromLong(40));
    const FontPtr f = fontOf(back.value(QStringLiteral("Font")));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->sameLook(*font));
    // The loaded font is a new object with the same look, not the one that was written.
    EXPECT_NE(f, font);

    // A stored font is a copy: changing the control's font afterwards does
    // not change what was saved.
    font->setSize(20);
    // The bag still holds 8.25 after the control's font changed to 20, so write stored its own
    // copy.
    EXPECT_EQ(fontOf(bag.value(QStringLiteral("Font")))->size(), 8.25);
}

TEST(PropertyBag, DamagedOrMissingFilesRaiseAndSavingKeepsTheOldFileOnFailure)
{
    QTemporaryDir dir;
    // A missing file raises FileNotFound, unlike a damaged one.
    EXPECT_EQ(raised([&] { PropertyBag::loadFromFile(dir.filePath("none.bag")); }).number(), errc::FileNotFound);
    // Each text must be refused: text that is not JSON, a wrong format tag, an Integer out of
    // range (40000), a fractional Long, a font without fields, and two keys that differ only in
    // case.
    const char* damaged[] = {
        "not json",
        R"({"format":"other","version":1,"properties":[]})",
        R"({"format":"meridel-property-bag","version":1,"properties":[{"name":"A","type":"Integer","value":40000}]})",
        R"({"format":"meridel-property-bag","version":1,"properties":[{"name":"A","type":"Long","value":1.5}]})",
        R"({"format":"meridel-property-bag","version":1,"properties":[{"name":"A","type":"Font","value":{}}]})",
        R"({"format":"meridel-property-bag","version":1,"properties":[{"name":"A","type":"Long","value":1},{"name":"a","type":"Long","value":2}]})",
    };
    for (const char* text : damaged) {
        const QString path = dir.filePath("damaged.bag");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        EXPECT_EQ(raised([&] { PropertyBag::loadFromFile(path); }).number(), errc::InvalidFileFormat) << text;
    }

    PropertyBag bag;
    bag.write(QStringLiteral("Text"), Variant("kept"), Variant(""));
    const QString path = dir.filePath("form.bag");
    bag.saveToFile(path);
    PropertyBag unsaveable;
    // A plain Object is not equal to the "" default, so it is stored, but it cannot be written to
    // the file.
    unsaveable.write(QStringLiteral("Other"), Variant::fromObject(std::make_shared<Object>()), Variant(""));
    EXPECT_EQ(raised([&] { unsaveable.saveToFile(path); }).number(), errc::TypeMismatch);
    // The failed save left the earlier file whole and readable.
    EXPECT_EQ(PropertyBag::loadFromFile(path).value(QStringLiteral("Text")), Variant("kept"));
}

// Numbers in a bag file are checked against their type's range before they
// are converted: out of range is 321 naming the file and the key, never a
// wrapped or undefined value.
struct BagNumberCase {
    const char* name;
    const char* entry;  // the JSON of the one entry, keyed "Prop"
    bool accepted;
};

class BagNumber : public ::testing::TestWithParam<BagNumberCase> {};

TEST_P(BagNumber, OutOfRangeIsTheFilesErrorNamingFileAndKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.bag"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is the format header with this case's single entry in its properties list.
    f.write(QByteArray(R"({"format":"meridel-property-bag","version":1,"properties":[)") + GetParam().entry + "]}");
    f.close();
    if (GetParam().accepted) {
        EXPECT_TRUE(PropertyBag::loadFromFile(path).contains(QStringLiteral("Prop")));
        return;
    }
    const RuntimeError e = raised([&] { PropertyBag::loadFromFile(path); });
    EXPECT_EQ(e.number(), errc::InvalidFileFormat) << e.what();
    EXPECT_TRUE(e.description().contains(path)) << e.what();
    // NaN makes the whole text invalid JSON, so only the file path can be named.
    if (!QByteArray(GetParam().entry).contains("NaN")) {  // not JSON at all: no key to name
        EXPECT_TRUE(e.description().contains(QStringLiteral("\"Prop\""))) << e.what();
    }
}

// String literal concatenation builds a font entry. For example, FONT(R"("size":-1)") gives
// {"name":"Prop","type":"Font","value":{"name":"Arial","size":-1}}.
#define FONT(fields) R"({"name":"Prop","type":"Font","value":{"name":"Arial",)" fields "}}"
// These cases test each boundary. A Long takes 2147483647 but not 2147483648. A Byte takes 255 but
// not -1. A Single refuses 1e300 while a Double takes it. A Date refuses 1e19. A font size of 2160
// passes while -1 and 1e300 fail, and a font weight or charset refuses negative and huge values.
INSTANTIATE_TEST_SUITE_P(
    Cases, BagNumber,
    ::testing::Values(
        BagNumberCase{"Integer1e19", R"({"name":"Prop","type":"Integer","value":1e19})", false},
        BagNumberCase{"Long1e19", R"({"name":"Prop","type":"Long","value":1e19})", false},
        BagNumberCase{"Long1e300", R"({"name":"Prop","type":"Long","value":1e300})", false},
        BagNumberCase{"LongMinus1e300", R"({"name":"Prop","type":"Long","value":-1e300})", false},
        BagNumberCase{"LongNaN", R"({"name":"Prop","type":"Long","value":NaN})", false},
        BagNumberCase{"LongLargest", R"({"name":"Prop","type":"Long","value":2147483647})", true},
        BagNumberCase{"LongPastLargest", R"({"name":"Prop","type":"Long","value":2147483648})", false},
        BagNumberCase{"ByteMinus1", R"({"name":"Prop","type":"Byte","value":-1})", false},
        BagNumberCase{"Byte255", R"({"name":"Prop","type":"Byte","value":255})", true},
        BagNumberCase{"Single1e300", R"({"name":"Prop","type":"Single","value":1e300})", false},
        BagNumberCase{"Double1e300", R"({"name":"Prop","type":"Double","value":1e300})", true},
        BagNumberCase{"Date1e19", R"({"name":"Prop","type":"Date","value":1e19})", false},
        BagNumberCase{"Date1e300", R"({"name":"Prop","type":"Date","value":1e300})", false},
        BagNumberCase{"FontSize1e300", FONT(R"("size":1e300)"), false},
        BagNumberCase{"FontSizeMinus1", FONT(R"("size":-1)"), false},
        BagNumberCase{"FontSizeLargest", FONT(R"("size":2160)"), true},
        BagNumberCase{"FontWeight1e19", FONT(R"("size":8.25,"weight":1e19)"), false},
        BagNumberCase{"FontWeightMinus1", FONT(R"("size":8.25,"weight":-1)"), false},
        BagNumberCase{"FontCharset1e300", FONT(R"("size":8.25,"charset":1e300)"), false},
        BagNumberCase{"FontCharsetMinus1", FONT(R"("size":8.25,"charset":-1)"), false}),
    [](const auto& info) { return std::string(info.param.name); });
#undef FONT

}  // namespace

namespace {

TEST(VariantArray, BoundsPerDimensionAndCopies)
{
    // Each pair is {lower, upper} for one dimension: the first runs from 1 to 5, the second from 0
    // to 2, and dimensions are numbered from 1.
    VariantArray a({{1, 5}, {0, 2}});
    EXPECT_EQ(a.dimensions(), 2);
    EXPECT_EQ(a.LBound(1), 1);
    EXPECT_EQ(a.UBound(1), 5);
    EXPECT_EQ(a.UBound(2), 2);
    a.set({5, 2}, Variant::fromLong(52));
    a.set({1, 0}, Variant(QStringLiteral("first")));
    EXPECT_EQ(a.at({5, 2}).toLong(), 52);
    // Elements that were never set read as Empty.
    EXPECT_TRUE(a.at({3, 1}).isEmpty());
    // Each index breaks one bound: 0 is below 1, 6 is above 5, 3 is above 2, and -1 is below 0.
    for (auto bad : {std::initializer_list<int32_t>{0, 0}, {6, 0}, {1, 3}, {1, -1}})
        EXPECT_EQ(raised([&] { a.at(bad); }).number(), errc::SubscriptOutOfRange);
    // Too few indices and a dimension past the array's two are both out of range.
    EXPECT_EQ(raised([&] { a.at({1}); }).number(), errc::SubscriptOutOfRange);
    EXPECT_EQ(raised([&] { a.UBound(3); }).number(), errc::SubscriptOutOfRange);

    // copy returns a separate array, so changes to it do not reach the original.
    const auto copy = a.copy();
    copy->set({1, 0}, Variant(QStringLiteral("changed")));
    EXPECT_EQ(a.at({1, 0}).toString(), QStringLiteral("first"));

    // An upper bound one below the lower bound gives zero elements. UBound without an argument
    // reads the first dimension's -1, and every index is out of range.
    VariantArray empty({{0, -1}});
    EXPECT_EQ(empty.UBound(), -1);
    EXPECT_EQ(raised([&] { empty.at({0}); }).number(), errc::SubscriptOutOfRange);
}

}  // namespace
