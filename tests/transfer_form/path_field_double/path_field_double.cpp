// A test double of the text control the window hosts as its Access-path
// field: a control library registered (in the tests' own registry file)
// under the name "Sorvane.ctlTextControl", with only what the window uses:
// the default property Text and the event Change. The window's tests reach
// the field through the hosting layer exactly as they reach the real one.
#include "automation/controls/control.h"
#include "automation/controls/control_library.h"

#include <QLineEdit>
#include <QObject>
#include <QtPlugin>

namespace {

using namespace automation;

// The library is built once, on first use, in a function-local static that all callers share. It
// describes one class: its default interface has Text get and put at member ID 0, and its event
// interface has Change as member 1.
const TypeLibrary& doubleLibrary()
{
    static const TypeLibrary lib = [] {
        TypeLibrary t;
        t.name = QStringLiteral("Sorvane");
        t.id = QUuid::fromString(QStringLiteral("{5f0b7d52-3c1e-4e8a-9a55-6a1f2d7c0e00}"));
        t.majorVersion = 1;
        t.helpString = QStringLiteral("Test double of the text control");
        auto text = InterfaceInfo::make(QStringLiteral("_ctlTextControl"),
                                        QUuid::fromString(QStringLiteral("{5f0b7d52-3c1e-4e8a-9a55-6a1f2d7c0e10}")), true, true);
        text.members = {
            propertyGet(QStringLiteral("Text"), 0, QStringLiteral("String")),
            propertyPut(QStringLiteral("Text"), 0, QStringLiteral("String"), byVal(QStringLiteral("v"), QStringLiteral("String"))),
        };
        auto events = InterfaceInfo::make(QStringLiteral("__ctlTextControl"),
                                          QUuid::fromString(QStringLiteral("{5f0b7d52-3c1e-4e8a-9a55-6a1f2d7c0e11}")));
        events.members = {method(QStringLiteral("Change"), 1, {})};
        t.interfaces = {text, events};
        t.classes = {ClassInfo::make(QStringLiteral("ctlTextControl"),
                                     QUuid::fromString(QStringLiteral("{5f0b7d52-3c1e-4e8a-9a55-6a1f2d7c0e20}")),
                                     QStringLiteral("Sorvane.ctlTextControl"), 0, true, QStringLiteral("_ctlTextControl"),
                                     QStringLiteral("__ctlTextControl"))};
        return t;
    }();
    return lib;
}

// Wraps a QLineEdit. Member 0's get and put read and write the edit's text, and every text change,
// typed or set through the put, raises event 1, the Change declared in the library.
class TextDouble : public Control {
public:
    TextDouble(ControlSite& site, QWidget* parent)
        : Control(doubleLibrary(), doubleLibrary().classes.front().id, site, parent), m_edit(new QLineEdit(this))
    {
        m_edit->setObjectName(QStringLiteral("text"));
        // The design size is given in twips.
        setDesignSize(4575, 375);
        members().bind(0, InvokeKind::Get, [this](auto&) { return Variant(m_edit->text()); });
        members().bind(0, InvokeKind::Put, [this](auto& a) {
            m_edit->setText(a[0].toString());
            return Variant();
        });
        QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [this] { raiseEvent(1); });
    }

protected:
    // Keeps the edit filling the whole control whenever the control is resized.
    void resizeControl() override { m_edit->resize(size()); }

private:
    QLineEdit* m_edit;
};

}  // namespace

class PathFieldDouble : public QObject, public automation::ControlLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MERIDEL_CONTROL_LIBRARY_IID)
    Q_INTERFACES(automation::ComponentLibrary automation::ControlLibrary)

public:
    const TypeLibrary& typeLibrary() const override { return doubleLibrary(); }
    // createObject returns null for any class ID; the library offers only a visible control.
    std::shared_ptr<Dispatch> createObject(const QUuid&) override { return nullptr; }
    Control* createControl(const QUuid& classId, ControlSite& site, QWidget* parent) override
    {
        // Only the library's single class ID yields a control; any other ID yields null.
        return classId == doubleLibrary().classes.front().id ? new TextDouble(site, parent) : nullptr;
    }
};

#include "path_field_double.moc"
