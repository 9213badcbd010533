// The members of ctlComboControl bound to the combo and the frame.
#include "combo_control.h"

#include "hosting/control_values.h"
#include "pindrel_type_library.h"

namespace pindrel {

using automation::InvokeKind;
using automation::Variant;
using hosting::fontArg;
using hosting::oleColourArg;
using hosting::oleColourValue;

// Runs the four binding groups, called once from the end of the constructor. No id is bound with
// the same invoke kind in two groups, so their order decides nothing.
void ComboControl::bindMembers()
{
    bindLookMembers();
    bindTextMembers();
    bindListMembers();
    bindRunTimeListMembers();
}

void ComboControl::bindLookMembers()
{
    auto& m = members();
    // Style is written straight to the combo with no notifyChanged call. writeProperties reads
    // Style back from the combo, so a value set here still reaches the property bag.
    m.bind(id::Style, InvokeKind::Put, [this](auto& a) {
        m_combo->setComboStyle(a[0].toLong());
        return Variant();
    });
    m.bind(id::Style, InvokeKind::Get, [this](auto&) { return Variant::fromLong(m_combo->comboStyle()); });
    // Control3D and Control2D run the same code as the focus handlers. paintControl picks between
    // them again by m_hasFocus, so a look set from script lasts only until focus changes or
    // paintControl runs.
    m.bind(id::Control3D, InvokeKind::Method, [this](auto&) {
        control3D();
        return Variant();
    });
    m.bind(id::Control2D, InvokeKind::Method, [this](auto&) {
        control2D();
        return Variant();
    });
    // The colour getters and putters convert through oleColourValue and oleColourArg, the same
    // pair readProperties and writeProperties use. Each putter passes notifyChanged the same key
    // the property bag uses.
    m.bind(id::BackColor, InvokeKind::Get, [this](auto&) { return oleColourValue(m_combo->backColor()); });
    m.bind(id::BackColor, InvokeKind::Put, [this](auto& a) {
        m_combo->setBackColor(oleColourArg(a[0]));
        notifyChanged(QStringLiteral("BackColor"));
        return Variant();
    });
    // Reports the combo's own setting, kept in Qt's WA_ForceDisabled attribute. A combo that is
    // disabled only through a disabled parent therefore still reads as enabled.
    m.bind(id::Enabled, InvokeKind::Get, [this](auto&) {
        return Variant::fromBoolean(!m_combo->testAttribute(Qt::WA_ForceDisabled));
    });
    m.bind(id::Enabled, InvokeKind::Put, [this](auto& a) {
        m_combo->setEnabled(a[0].toBoolean());
        notifyChanged(QStringLiteral("Enabled"));
        return Variant();
    });
    m.bind(id::Font, InvokeKind::Get, [this](auto&) { return Variant::fromObject(m_combo->boxFont()); });
    // Font is bound as PutRef, matching the propertyPutRef entry in the type library. The getter
    // wraps the combo's current font object.
    m.bind(id::Font, InvokeKind::PutRef, [this](auto& a) {
        m_combo->setBoxFont(fontArg(a[0]));
        notifyChanged(QStringLiteral("Font"));
        return Variant();
    });
    m.bind(id::ForeColor, InvokeKind::Get, [this](auto&) { return oleColourValue(m_combo->foreColor()); });
    m.bind(id::ForeColor, InvokeKind::Put, [this](auto& a) {
        m_combo->setForeColor(oleColourArg(a[0]));
        notifyChanged(QStringLiteral("ForeColor"));
        return Variant();
    });
}

void ComboControl::bindTextMembers()
{
    auto& m = members();
    m.bind(id::Text, InvokeKind::Get, [this](auto&) { return Variant(m_combo->text()); });
    m.bind(id::Text, InvokeKind::Put, [this](auto& a) {
        m_combo->setText(a[0].toString());
        notifyChanged(QStringLiteral("Text"));
        return Variant();
    });
}

void ComboControl::bindListMembers()
{
    auto& m = members();
    // NewIndex, ListCount and ListIndex pass through checkedInteger to fit the Integer type the
    // type library declares for them.
    m.bind(id::NewIndex, InvokeKind::Get, [this](auto&) {
        return Variant::fromInteger(automation::checkedInteger(m_combo->newIndex()));
    });
    // Sorted, like Style, calls no notifyChanged. It is not among the properties readProperties
    // and writeProperties keep.
    m.bind(id::Sorted, InvokeKind::Put, [this](auto& a) {
        m_combo->setSorted(a[0].toBoolean());
        return Variant();
    });
    m.bind(id::Sorted, InvokeKind::Get, [this](auto&) { return Variant::fromBoolean(m_combo->sorted()); });
    // A missing index stays missing: the combo appends, or sorts.
    m.bind(id::AddItem, InvokeKind::Method, [this](auto& a) {
        const QString item = a[0].toString();
        if (a.size() > 1)
            m_combo->addItem(item, a[1].toInteger());
        else
            m_combo->addItem(item);
        return Variant();
    });
    m.bind(id::RemoveItem, InvokeKind::Method, [this](auto& a) {
        m_combo->removeItem(a[0].toInteger());
        return Variant();
    });
    m.bind(id::List, InvokeKind::Get, [this](auto& a) { return Variant(m_combo->list(a[0].toInteger())); });
    // The handler takes the index at a[0] and the new text at a[1]. List and ListIndex are
    // announced through notifyChanged but are never saved to the property bag.
    m.bind(id::List, InvokeKind::Put, [this](auto& a) {
        m_combo->setList(a[0].toInteger(), a[1].toString());
        notifyChanged(QStringLiteral("List"));
        return Variant();
    });
    m.bind(id::ListCount, InvokeKind::Get, [this](auto&) {
        return Variant::fromInteger(automation::checkedInteger(m_combo->listCount()));
    });
    m.bind(id::Clear, InvokeKind::Method, [this](auto&) {
        m_combo->clear();
        return Variant();
    });
}

// The selection and the item data: 387 at design time, but for reading
// ListIndex.
void ComboControl::bindRunTimeListMembers()
{
    auto& m = members();
    m.bind(id::ListIndex, InvokeKind::Get, [this](auto&) {
        return Variant::fromInteger(automation::checkedInteger(m_combo->listIndex()));
    });
    m.bind(id::ListIndex, InvokeKind::Put, [this](auto& a) {
        // requireUserMode runs before the combo is touched, so a design-time call leaves the
        // selection and the item data as they were.
        requireUserMode();
        m_combo->setListIndex(a[0].toInteger());
        notifyChanged(QStringLiteral("ListIndex"));
        return Variant();
    });
    m.bind(id::ItemData, InvokeKind::Get, [this](auto& a) {
        requireUserMode();
        return Variant::fromLong(m_combo->itemData(a[0].toInteger()));
    });
    m.bind(id::ItemData, InvokeKind::Put, [this](auto& a) {
        requireUserMode();
        m_combo->setItemData(a[0].toInteger(), a[1].toLong());
        return Variant();
    });
}

}  // namespace pindrel
