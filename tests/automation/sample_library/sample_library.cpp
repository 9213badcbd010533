// A small component library for the hosting tests: one non-control class
// (a counter with a by-reference method and an event interface with an older
// alias) and one control (a caption with a font, a run-time-only member, a
// key event and a property bag).
#include "hosting/control.h"
#include "hosting/control_library.h"
#include "automation/font.h"

#include <QLabel>
#include <QObject>
#include <QtPlugin>

namespace {

using namespace automation;

// The older identity, listed below as an alias of the counter's event interface; connections
// through it reach the current interface.
const QUuid kCounterEventsV1 = QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a01}"));
const QUuid kCounterEvents = QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a02}"));

// Member ids used both in the interface descriptions and when binding the implementations, so the
// two must stay equal.
constexpr int32_t kCaption = 0x68030000;
constexpr int32_t kRunOnly = 0x68030001;
constexpr int32_t kPress = 0x60030002;
constexpr int32_t kAdd = 0x60030000;

// Built once in a function-local static on first use and returned by reference, so Counter, Probe
// and the plugin all see the same description.
const TypeLibrary& sampleLibrary()
{
    static const TypeLibrary lib = [] {
        TypeLibrary t;
        t.name = QStringLiteral("Samplelib");
        t.id = QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a00}"));
        t.majorVersion = 2;
        t.minorVersion = 1;
        t.locale = 0x409;
        t.helpString = QStringLiteral("Sample library");

        auto counter = InterfaceInfo::make(QStringLiteral("_cCounter"),
                                           QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a10}")), true, true);
        // Value is a Long property with id 0. Add takes Total by reference and an optional Variant
        // Step that defaults to 1.
        counter.members = {
            propertyGet(QStringLiteral("Value"), 0, QStringLiteral("Long")),
            propertyPut(QStringLiteral("Value"), 0, QStringLiteral("Long"), byVal(QStringLiteral("v"), QStringLiteral("Long"))),
            method(QStringLiteral("Add"), kAdd,
                   {byRef(QStringLiteral("Total"), QStringLiteral("Integer")),
                    optional(byVal(QStringLiteral("Step"), QStringLiteral("Variant")), Variant::fromInteger(1))}),
        };
        auto counterEvents = InterfaceInfo::make(QStringLiteral("__cCounter"), kCounterEvents);
        // The alias carries its own name, identity and version "1.0"; this is what lets the tests
        // connect with kCounterEventsV1.
        counterEvents.aliases = {{QStringLiteral("__cCounter___v0"), kCounterEventsV1, QStringLiteral("1.0")}};
        // Added has one by-reference Cancel argument that a handler may set to stop the addition.
        counterEvents.members = {method(QStringLiteral("Added"), 1, {byRef(QStringLiteral("Cancel"), QStringLiteral("Boolean"))})};

        auto probe = InterfaceInfo::make(QStringLiteral("_ctlProbe"),
                                         QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a20}")), true, true);
        probe.members = {
            propertyGet(QStringLiteral("Caption"), kCaption, QStringLiteral("String")),
            propertyPut(QStringLiteral("Caption"), kCaption, QStringLiteral("String"), byVal(QStringLiteral("v"), QStringLiteral("String"))),
            propertyGet(QStringLiteral("Font"), dispid::Font, QStringLiteral("Font")),
            propertyPutRef(QStringLiteral("Font"), dispid::Font, QStringLiteral("Font"), byVal(QStringLiteral("f"), QStringLiteral("Font"))),
            propertyGet(QStringLiteral("RunOnly"), kRunOnly, QStringLiteral("Long")),
            method(QStringLiteral("Press"), kPress, {byVal(QStringLiteral("Code"), QStringLiteral("Integer"))}, QStringLiteral("Integer")),
        };
        auto probeEvents = InterfaceInfo::make(QStringLiteral("__ctlProbe"),
                                               QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a21}")));
        // KeyPress passes the key code by reference, so a handler can change or zero it.
        probeEvents.members = {method(QStringLiteral("KeyPress"), 1, {byRef(QStringLiteral("KeyAscii"), QStringLiteral("Integer"))})};

        // findInterface looks among these entries, so the classes' interface names must match
        // them.
        t.interfaces = {counter, counterEvents, probe, probeEvents};
        auto hidden = ClassInfo::make(QStringLiteral("cHidden"), QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a32}")),
                                      QStringLiteral("Samplelib.cHidden"), 0, false, QStringLiteral("_cCounter"), QString());
        // Marked not creatable, so registration leaves it out of the registry.
        hidden.creatable = false;
        t.classes = {
            ClassInfo::make(QStringLiteral("cCounter"), QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a30}")),
                            QStringLiteral("Samplelib.cCounter"), 0, false, QStringLiteral("_cCounter"), QStringLiteral("__cCounter")),
            ClassInfo::make(QStringLiteral("ctlProbe"), QUuid::fromString(QStringLiteral("{7d1c4f0e-1b8e-4b44-9d6f-1f7e0a0c3a31}")),
                            QStringLiteral("Samplelib.ctlProbe"), olemisc::SetClientSiteFirst | olemisc::RecomposeOnResize, true,
                            QStringLiteral("_ctlProbe"), QStringLiteral("__ctlProbe")),
            hidden,
        };
        // Index 1 is ctlProbe; the registry records this as "library path,30000".
        t.classes[1].toolboxBitmap = 30000;  // a damaged picture (sample_library.qrc)
        return t;
    }();
    return lib;
}

class Counter : public Dispatch {
public:
    // The dispatch table and event source are built from the library's interface descriptions, and
    // the lambdas below attach behaviour to their ids.
    Counter()
        : m_table(*sampleLibrary().findInterface(QStringLiteral("_cCounter"))),
          m_events(*sampleLibrary().findInterface(QStringLiteral("__cCounter")))
    {
        m_table.bind(0, InvokeKind::Get, [this](auto&) { return Variant::fromLong(m_value); });
        m_table.bind(0, InvokeKind::Put, [this](auto& a) { m_value = a[0].toLong(); return Variant(); });
        // Step comes from the second argument or defaults to 1. Added is raised with Cancel False.
        // If no handler cancels, the value grows by Step and Total is written back through
        // checkedInteger. With Total 32767 and Step 1, the value has already grown when 32768
        // raises Overflow.
        m_table.bind(kAdd, InvokeKind::Method, [this](std::vector<Variant>& a) {
            const int16_t step = a.size() > 1 ? a[1].toInteger() : int16_t(1);
            std::vector<Variant> cancel{Variant::fromBoolean(false)};
            m_events.raise(1, cancel);
            if (!cancel[0].toBoolean()) {
                m_value += step;
                a[0] = Variant::fromInteger(checkedInteger(int64_t(a[0].toInteger()) + step));
            }
            return Variant();
        });
    }
    const InterfaceInfo& interfaceInfo() const override { return m_table.info(); }
    const InterfaceInfo* eventInterfaceInfo() const override { return &m_events.info(); }
    Variant invoke(int32_t id, InvokeKind kind, std::vector<Variant>& args) override
    {
        return m_table.invoke(id, kind, args);
    }
    // Returns the cookie from the event source, which accepts the interface's identity or one of
    // its aliases; the tests show an unknown identity raises NoConnection.
    int connectEvents(const QUuid& iid, std::shared_ptr<EventSink> sink) override
    {
        return m_events.connect(iid, std::move(sink));
    }
    void disconnectEvents(int cookie) override { m_events.disconnect(cookie); }

private:
    DispatchTable m_table;
    EventSource m_events;
    // Starts at 0; additions to it are not range-checked, unlike Total.
    int32_t m_value = 0;
};

class Probe : public hosting::Control {
public:
    // The base receives the library and the class id, and the label is created as a child of the
    // control.
    Probe(ControlSite& site, QWidget* parent)
        : hosting::Control(sampleLibrary(), sampleLibrary().findClass(QStringLiteral("ctlProbe"))->id, site, parent),
          m_label(new QLabel(this))
    {
        m_label->setObjectName(QStringLiteral("lblProbe"));
        // The design size is what the host reports as extent (1500 in the tests).
        setDesignSize(1500, 300);
        // Default font until a bag or putRef replaces it.
        m_font = Font::create(QStringLiteral("Arial"), 8.25);
        members().bind(kCaption, InvokeKind::Get, [this](auto&) { return Variant(m_label->text()); });
        // The notification is what the site's changedSinceSave list records.
        members().bind(kCaption, InvokeKind::Put, [this](auto& a) {
            m_label->setText(a[0].toString());
            notifyChanged(QStringLiteral("Caption"));
            return Variant();
        });
        members().bind(dispid::Font, InvokeKind::Get, [this](auto&) { return Variant::fromObject(m_font); });
        // Anything that is not a font raises TypeMismatch. The pointer itself is kept, so Font's
        // get returns the very object passed in.
        members().bind(dispid::Font, InvokeKind::PutRef, [this](auto& a) {
            const FontPtr f = fontOf(a[0]);
            if (!f)
                throw vbError(errc::TypeMismatch);
            m_font = f;
            notifyChanged(QStringLiteral("Font"));
            return Variant();
        });
        // requireUserMode raises in design mode; in user mode the member returns 7.
        members().bind(kRunOnly, InvokeKind::Get, [this](auto&) {
            requireUserMode();
            return Variant::fromLong(7);
        });
        // Stands for a key typed into the control: the host's handler may
        // change or zero the code, and the result is what the control keeps.
        members().bind(kPress, InvokeKind::Method, [this](std::vector<Variant>& a) {
            // The key goes into a vector of its own so a handler's by-reference change lands there
            // and becomes the return value.
            std::vector<Variant> key{Variant::fromInteger(a[0].toInteger())};
            raiseEvent(1, key);
            return Variant::fromInteger(key[0].toInteger());
        });
    }

protected:
    void initProperties() override { m_label->setText(QStringLiteral("new")); }
    // A missing Caption gives an empty string, and a missing Font gives the site's ambient font.
    void readProperties(const PropertyBag& bag) override
    {
        m_label->setText(bag.read(QStringLiteral("Caption"), Variant("")).toString());
        m_font = fontOf(bag.read(QStringLiteral("Font"), Variant::fromObject(site().ambientFont())));
    }
    // The defaults passed here match the fallbacks in readProperties, so a value equal to its
    // default reads back the same whether or not it was stored.
    void writeProperties(PropertyBag& bag) override
    {
        bag.write(QStringLiteral("Caption"), Variant(m_label->text()), Variant(""));
        bag.write(QStringLiteral("Font"), Variant::fromObject(m_font), Variant::fromObject(site().ambientFont()));
    }
    // Keeps the label the same size as the control whenever the control is resized.
    void resizeControl() override { m_label->resize(size()); }

private:
    QLabel* m_label;
    FontPtr m_font;
};

}  // namespace

// Exposed as a Qt plugin; both interfaces are declared so the loader can reach the library through
// either one.
class SampleLibraryPlugin : public QObject, public hosting::ControlLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MERIDEL_CONTROL_LIBRARY_IID)
    Q_INTERFACES(automation::ComponentLibrary hosting::ControlLibrary)

public:
    const TypeLibrary& typeLibrary() const override { return sampleLibrary(); }
    // Only cCounter is made here; any other identity gives null, which the host reports as
    // CantCreateObject in the tests.
    std::shared_ptr<Dispatch> createObject(const QUuid& classId) override
    {
        if (classId == sampleLibrary().findClass(QStringLiteral("cCounter"))->id)
            return std::make_shared<Counter>();
        return nullptr;
    }
    // Only ctlProbe is made here, parented to the given widget; other identities give null.
    hosting::Control* createControl(const QUuid& classId, ControlSite& site, QWidget* parent) override
    {
        if (classId == sampleLibrary().findClass(QStringLiteral("ctlProbe"))->id)
            return new Probe(site, parent);
        return nullptr;
    }
};

#include "sample_library.moc"
