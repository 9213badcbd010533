// Registration, creation by registered name or class identity, late binding,
// events and the host site, against a small sample library loaded as a
// plugin (no header of the library is included).
#include "hosting/control.h"
#include "hosting/control_library.h"
#include "hosting/toolbox_picture.h"
#include "automation/error_guard.h"
#include "automation/registry.h"
#include "support/raised.h"
#include "support/registry_records.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace automation;
using namespace hosting;
using testsupport::raised;

namespace {

// The identity the sample library gives cCounter, so creation by identity reaches the same class
// as creation by the name "Samplelib.cCounter".
const QString kCounterId = QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a30}");
// The identity the sample library lists as the "1.0" alias of the counter's event interface, used
// to show that a connection through an older identity is accepted.
const QUuid kCounterEventsV1 = QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a01}"));
// The identity of the probe control's event interface "__ctlProbe".
const QUuid kProbeEvents = QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a21}"));

class Hosting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every test starts from a fresh registry file in its own temporary directory, with the
        // sample library already registered, so no test sees another's records.
        registry.registerServer(QStringLiteral(SAMPLE_LIBRARY));
    }
    QTemporaryDir dir;
    // dir is declared before registry so it exists when the registry's file path is taken from it,
    // and it is destroyed only after the registry.
    Registry registry{dir.filePath(QStringLiteral("registry.json"))};
};

TEST_F(Hosting, RegistrationRecordsTheTypeLibraryAndCreatableClasses)
{
    // Lookup with an all lower-case name still finds the class, and the record keeps the name in
    // the case the library declared.
    const auto counter = registry.findClass(QStringLiteral("samplelib.ccounter"));
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->progId, QStringLiteral("Samplelib.cCounter"));
    // cCounter is declared with its control flag false, so it is recorded as a plain object.
    EXPECT_FALSE(counter->control);
    // Lookup by identity string reaches the same record as lookup by name.
    EXPECT_EQ(registry.findClass(kCounterId)->progId, counter->progId);
    const auto probe = registry.findClass(QStringLiteral("Samplelib.ctlProbe"));
    ASSERT_TRUE(probe);
    EXPECT_TRUE(probe->control);
    // The status bits are stored exactly as the library's ClassInfo gave them.
    EXPECT_EQ(probe->miscStatus, olemisc::SetClientSiteFirst | olemisc::RecomposeOnResize);
    // cHidden is declared with creatable set to false, so registration leaves it out.
    EXPECT_FALSE(registry.findClass(QStringLiteral("Samplelib.cHidden")));  // not creatable
    const auto lib = registry.findTypeLibrary(counter->typeLibraryId);
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->name, QStringLiteral("Samplelib"));
    EXPECT_EQ(lib->version, QStringLiteral("2.1"));
    EXPECT_EQ(lib->locale, 0x409u);

    // Registering again replaces, never duplicates.
    registry.registerServer(QStringLiteral(SAMPLE_LIBRARY));
    // Two records are cCounter and ctlProbe; a duplicating registration would have left four.
    EXPECT_EQ(registry.classes().size(), 2u);
}

TEST_F(Hosting, CreationByNameOrIdentityAndItsFailures)
{
    const auto byName = createObject(QStringLiteral("Samplelib.cCounter"), registry);
    const auto byId = createObject(kCounterId, registry);
    ASSERT_TRUE(byName && byId);
    // Each creation gives its own instance, as the differing values below show.
    EXPECT_NE(byName, byId);
    byName->put(dispid::Value, Variant::fromLong(5));
    EXPECT_EQ(byName->get(dispid::Value), Variant::fromLong(5));
    // The value set on byName did not reach byId, so the two share no state.
    EXPECT_EQ(byId->get(dispid::Value), Variant::fromLong(0));

    EXPECT_EQ(raised([&] { createObject(QStringLiteral("Samplelib.cHidden"), registry); }).number(), errc::CantCreateObject);
    // A control class cannot be made through createObject; the sample library's createObject
    // returns nothing for it.
    EXPECT_EQ(raised([&] { createObject(QStringLiteral("Samplelib.ctlProbe"), registry); }).number(), errc::CantCreateObject);
    HostSite site;
    QWidget form;
    // The converse also holds: createControl refuses a class that is not a control.
    EXPECT_EQ(raised([&] { createControl(QStringLiteral("Samplelib.cCounter"), site, &form, registry); }).number(),
              errc::CantCreateObject);

    // A file that is not a component library is refused and the registry
    // keeps what it had.
    const QString bogus = dir.filePath(QStringLiteral("libbogus.so"));
    // A plain text file named like a shared library, which the plugin loader cannot load.
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    EXPECT_EQ(raised([&] { registry.registerServer(bogus); }).number(), errc::CantCreateObject);
    // The failed registration left the two sample classes in place and added nothing.
    EXPECT_EQ(registry.classes().size(), 2u);

    registry.unregisterServer(QStringLiteral(SAMPLE_LIBRARY));
    // After unregistering, the name no longer resolves and creation fails the same way as for an
    // unknown class.
    EXPECT_EQ(raised([&] { createObject(QStringLiteral("Samplelib.cCounter"), registry); }).number(), errc::CantCreateObject);
}

TEST_F(Hosting, LateBoundByReferenceArgumentsAndEventsThroughAnOlderIdentity)
{
    const auto counter = createObject(QStringLiteral("Samplelib.cCounter"), registry);
    // Late binding: the member id is resolved by name at run time and then used for the call.
    const int32_t add = counter->idOf(QStringLiteral("Add"));
    int added = 0;
    // The handler set is built from the counter's own event interface description, so event names
    // map to their ids.
    auto sink = std::make_shared<EventHandlers>(counter->eventInterfaceInfo());
    // The handler writes the by-reference Cancel argument; only the second raise sets it to True.
    sink->on(QStringLiteral("Added"), [&](std::vector<Variant>& a) {
        ++added;
        a[0] = Variant::fromBoolean(added == 2);  // cancel the second
    });
    // An identity that is neither the event interface nor one of its aliases is refused.
    EXPECT_EQ(raised([&] { counter->connectEvents(QUuid::createUuid(), sink); }).number(), errc::NoConnection);
    counter->connectEvents(kCounterEventsV1, sink);

    // Total is passed by reference and Step is 5; the counter writes 10 + 5 = 15 back into
    // args[0], and its value goes from 0 to 5.
    std::vector<Variant> args{Variant::fromInteger(10), Variant::fromInteger(5)};
    counter->call(add, args);
    EXPECT_EQ(args[0], Variant::fromInteger(15));
    // The handler cancels this call, so neither Total nor the counter's value changes.
    counter->call(add, args);  // cancelled by the handler
    EXPECT_EQ(args[0], Variant::fromInteger(15));
    // Only Total is given, so Step defaults to 1. The event still fires and is not cancelled. The
    // counter's value rises from 5 to 6 before 32767 + 1 is checked and raises Overflow.
    std::vector<Variant> one{Variant::fromInteger(32767)};
    EXPECT_EQ(raised([&] { counter->call(add, one); }).number(), errc::Overflow);
    EXPECT_EQ(added, 3);
    // 5 from the first call, plus 1 from the call that overflowed, because the value is added
    // before Total is checked.
    EXPECT_EQ(counter->get(dispid::Value), Variant::fromLong(6));
}

TEST_F(Hosting, ControlSiteNoticesAmbientsAndTheBag)
{
    HostSite site;
    // In design mode a run-time-only member refuses to be read (see RunOnly below).
    site.setUserMode(false);
    QWidget form;
    Control* probe = createControl(QStringLiteral("Samplelib.ctlProbe"), site, &form, registry);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->parentWidget(), &form);
    // The extent keeps the design size 1500 the control set, while width() reports the widget's
    // size of 100.
    EXPECT_EQ(probe->extentWidth(), 1500);
    EXPECT_EQ(probe->width(), 100);
    // initNew leads to the control's initProperties, which writes "new" into its label.
    probe->initNew();
    EXPECT_EQ(probe->findChild<QLabel*>(QStringLiteral("lblProbe"))->text(), QStringLiteral("new"));

    const int32_t caption = probe->idOf(QStringLiteral("Caption"));
    probe->put(caption, Variant("Hello"));
    // Setting Caption made the control notify the site, which lists the changed property names
    // since the last save.
    EXPECT_EQ(site.changedSinceSave(), QStringList{"Caption"});
    // RunOnly is read while the site is in design mode, so the control's user-mode check raises.
    EXPECT_EQ(raised([&] { probe->get(probe->idOf(QStringLiteral("RunOnly"))); }).number(), errc::SetNotPermitted);

    // The font set by reference is the object the control hands back.
    const FontPtr font = Font::create(QStringLiteral("Courier New"), 10);
    // putRef stores the font object itself, so the get below returns the same pointer, not an
    // equal copy.
    probe->putRef(dispid::Font, Variant::fromObject(font));
    EXPECT_EQ(fontOf(probe->get(dispid::Font)), font);

    const QString path = dir.filePath(QStringLiteral("probe.bag"));
    PropertyBag bag;
    // The control writes Caption and Font into the bag, which is then saved to a file. markSaved
    // clears the site's change list.
    probe->save(bag);
    bag.saveToFile(path);
    site.markSaved();

    Control* again = createControl(QStringLiteral("Samplelib.ctlProbe"), site, &form, registry);
    // A second instance reads the saved bag. Its font is a new object built from the file, so it
    // is compared by look, not by pointer.
    again->load(PropertyBag::loadFromFile(path));
    EXPECT_EQ(again->get(caption), Variant("Hello"));
    EXPECT_TRUE(fontOf(again->get(dispid::Font))->sameLook(*font));

    // A bag without "Font" gives the host's ambient font.
    Control* plain = createControl(QStringLiteral("Samplelib.ctlProbe"), site, &form, registry);
    // An empty bag makes readProperties fall back to its defaults: an empty caption and the site's
    // ambient font.
    plain->load(PropertyBag());
    EXPECT_TRUE(fontOf(plain->get(dispid::Font))->sameLook(*site.ambientFont()));

    site.setUserMode(true);
    // In user mode the same member that raised in design mode now returns 7.
    EXPECT_EQ(plain->get(plain->idOf(QStringLiteral("RunOnly"))), Variant::fromLong(7));

    // A key handler that zeroes the code drops the key.
    auto sink = std::make_shared<EventHandlers>(plain->eventInterfaceInfo());
    // Zeroing the by-reference KeyAscii drops the key. Press returns whatever code the handler
    // left: 0 for 'x', unchanged for 'y'.
    sink->on(QStringLiteral("KeyPress"), [](std::vector<Variant>& a) {
        if (a[0].toInteger() == 'x')
            a[0] = Variant::fromInteger(0);
    });
    plain->connectEvents(kProbeEvents, sink);
    const int32_t press = plain->idOf(QStringLiteral("Press"));
    EXPECT_EQ(plain->call(press, {Variant::fromInteger('x')}), Variant::fromInteger(0));
    EXPECT_EQ(plain->call(press, {Variant::fromInteger('y')}), Variant::fromInteger('y'));
}

// The sample library's bitmaps are damaged or not toolbox pictures: each is
// refused with a clear error, never read as a picture.
TEST_F(Hosting, ToolboxPicturesThatAreNotSuchPictures)
{
    // The registry records the canonical path, so the expected toolbox record is built from it as
    // "path,resource".
    const QString library = QFileInfo(QStringLiteral(SAMPLE_LIBRARY)).canonicalFilePath();
    const QString probe = QStringLiteral("Samplelib.ctlProbe");
    EXPECT_EQ(registry.findClass(probe)->toolboxBitmap, library + QStringLiteral(",30000"));
    // Each case names a resource of the sample library, the error expected for it, and text its
    // description must contain.
    const struct {
        int resource;
        int32_t number;
        const char* detail;
    } cases[] = {
        {30000, errc::InvalidPicture, "bitmap 30000"},  // truncated
        {30001, errc::InvalidPicture, "16 colours"},    // 17 colours
        {30002, errc::InvalidPicture, "16 x 15"},       // 16 x 16
        {30003, errc::ResourceNotFound, "no bitmap 30003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resource);
        // The probe's toolbox record in the registry file is rewritten to point at the case's
        // resource before each lookup.
        testsupport::setToolboxRecord(registry.filePath(), probe, library + QLatin1Char(',') + QString::number(c.resource));
        const RuntimeError e = raised([&] { toolboxPicture(probe, registry); });
        EXPECT_EQ(e.number(), c.number) << e.what();
        // Checking the description as well as the number tells apart the ways a picture is refused
        // with the same error number.
        EXPECT_TRUE(e.description().contains(QLatin1String(c.detail))) << e.what();
    }
    // A class that records no picture, and a name nobody registered.
    EXPECT_EQ(raised([&] { toolboxPicture(QStringLiteral("Samplelib.cCounter"), registry); }).number(),
              errc::ResourceNotFound);
    // cCounter records no toolbox picture, so the resource is not found. An unregistered name
    // fails earlier, at the class lookup.
    EXPECT_EQ(raised([&] { toolboxPicture(QStringLiteral("Samplelib.ctlMissing"), registry); }).number(),
              errc::CantCreateObject);
}

}  // namespace

namespace {

// An object whose handler of a user event throws, as a handler without the
// guard would.
class ThrowingHandler : public QObject {
protected:
    // Throws out of event() on a user event, letting an exception escape into the event loop.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw vbError(errc::Overflow);
        return QObject::event(e);
    }
};

// The tests' application is what makes every test fail when a handler of
// the project lets an exception into the event loop.
TEST(TestApplication, AnExceptionLeavingAnEventHandlerFailsTheRunningTest)
{
    // EXPECT_NONFATAL_FAILURE passes only if the block produces exactly one non-fatal failure
    // whose message contains the given text. Here that failure is reported by the test application
    // when the exception leaves the handler.
    EXPECT_NONFATAL_FAILURE(
        {
            ThrowingHandler handler;
            QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
            QCoreApplication::processEvents();
        },
        "an exception left an event handler");
}

TEST(TestApplication, AGuardedHandlerLetsNothingOut)
{
    int handled = 0;
    QObject receiver;
    // ignoringErrors wraps the lambda so what it throws is caught inside the handler and never
    // reaches the event loop.
    QObject::connect(&receiver, &QObject::objectNameChanged, &receiver, ignoringErrors(lcAutomation(), "test", [&] {
        ++handled;
        throw vbError(errc::Overflow);
    }));
    // Queued, so setObjectName runs inside processEvents and the objectNameChanged handler runs
    // from the event loop.
    QMetaObject::invokeMethod(
        &receiver, [&] { receiver.setObjectName(QStringLiteral("changed")); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    // The handler ran once, and the preceding test shows that an escaped exception would have
    // failed this test.
    EXPECT_EQ(handled, 1);
}

// A record whose numbers are out of range is damaged: lookups pass over it
// and the registration of another library keeps it as it was. A file that
// is not JSON at all (NaN) is refused with 321 naming it and left alone.
struct DamagedRecordCase {
    const char* name;
    const char* number;  // written as miscStatus of a class and locale of a library
    // True only when the record is expected to be found by lookups after registration.
    bool readable;
};

class RegistryNumber : public ::testing::TestWithParam<DamagedRecordCase> {};

TEST_P(RegistryNumber, DamagedRecordsAreKeptAndPassedOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.json"));
    // The number is spliced into the JSON as raw text, so "NaN" makes the whole file invalid JSON,
    // not just one damaged record.
    const QByteArray number = GetParam().number;
    const QByteArray classRecord = R"({"progId":"Other.cThing","classId":"{0b6f0c9e-7a51-4d55-8d0e-3a1f6b2c9d01}",)"
                                   R"("name":"cThing","library":"/opt/other/libother.so",)"
                                   R"("typeLibrary":"{0b6f0c9e-7a51-4d55-8d0e-3a1f6b2c9d00}","typeLibraryVersion":"1.0",)"
                                   R"("control":false,"miscStatus":)" + number + "}";
    const QByteArray libraryRecord = R"({"id":"{0b6f0c9e-7a51-4d55-8d0e-3a1f6b2c9d00}","name":"Other","version":"1.0",)"
                                     R"("helpString":"","library":"/opt/other/libother.so","locale":)" + number + "}";
    // A registry file holding one foreign class and its type library, both carrying the case's
    // number.
    const QByteArray text = R"({"format":"meridel-class-registry","classes":[)" + classRecord
        + R"(],"typeLibraries":[)" + libraryRecord + "]}";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    Registry registry(path);

    // An unreadable file stops the registration with InvalidFileFormat naming the path, and the
    // file is left byte for byte as written.
    if (number == "NaN") {
        const RuntimeError e = raised([&] { registry.registerServer(QStringLiteral(SAMPLE_LIBRARY)); });
        EXPECT_EQ(e.number(), errc::InvalidFileFormat);
        EXPECT_TRUE(e.description().contains(path)) << e.what();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), text);
        return;
    }
    registry.registerServer(QStringLiteral(SAMPLE_LIBRARY));
    EXPECT_TRUE(registry.findClass(QStringLiteral("Samplelib.cCounter")));
    const auto other = registry.findClass(QStringLiteral("Other.cThing"));
    const auto otherLibrary = registry.findTypeLibrary(QUuid::fromString(QStringLiteral("{0b6f0c9e-7a51-4d55-8d0e-3a1f6b2c9d00}")));
    // Only 4294967295 is accepted: negatives, fractions, values past it and the huge exponents all
    // make the record unreadable.
    EXPECT_EQ(other.has_value(), GetParam().readable);
    EXPECT_EQ(otherLibrary.has_value(), GetParam().readable);
    if (other && otherLibrary) {
        // The largest 32-bit unsigned value is read back unchanged in both records.
        EXPECT_EQ(other->miscStatus, 4294967295u);
        EXPECT_EQ(otherLibrary->locale, 4294967295u);
    }

    // Both records are still in the file, as they were.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Damaged or not, both records survive another library's registration exactly as they were
    // written.
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_TRUE(root.value(QStringLiteral("classes")).toArray().contains(QJsonDocument::fromJson(classRecord).object()));
    EXPECT_TRUE(root.value(QStringLiteral("typeLibraries")).toArray().contains(QJsonDocument::fromJson(libraryRecord).object()));
}

// Each case's name becomes the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryNumber,
                         ::testing::Values(DamagedRecordCase{"Plus1e19", "1e19", false},
                                           DamagedRecordCase{"Plus1e300", "1e300", false},
                                           DamagedRecordCase{"Minus1", "-1", false},
                                           DamagedRecordCase{"PastLargest", "4294967296", false},
                                           DamagedRecordCase{"Fraction", "0.5", false},
                                           DamagedRecordCase{"NaN", "NaN", false},
                                           DamagedRecordCase{"Largest", "4294967295", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
