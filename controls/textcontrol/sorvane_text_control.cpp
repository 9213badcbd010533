/*
 * Builds Sorvane's text control on TextControlBase over a windowless box. The constructor places
 * the box and passes every keystroke through filterKey under m_setCaratteri. It swaps the
 * background while the box has the focus, and binds ScrollBars, MultiLine, Alignment and
 * SetCaratteri as readable and writable. readProperties and writeProperties store those values
 * around the common ones. paintControl draws only the flat frame.
 */
#include "sorvane_text_control.h"

#include "hosting/control_values.h"
#include "key_filter.h"
#include "sorvane_type_library.h"

namespace sorvane {

using automation::InvokeKind;
using automation::Variant;

namespace {

constexpr uint32_t kFocusBackColor = 0x80FFFF;

}  // namespace

TextControl::TextControl(automation::ControlSite& site, QWidget* parent)
    : TextControlBase(
          sorvane::typeLibrary(), textControlClassId(), site, parent,
          [](QWidget* p) { return new widgets::WindowlessTextBox(p); }, id::Shared)
{
    auto& b = windowlessBox();
    b.setLeft(210);
    b.setTop(360);
    b.setBoxWidth(1875);
    b.setBoxHeight(255);

    connect(&b, &widgets::TextBoxBase::keyPress, this,
            [this](qint16& code) { runStep([&] { code = filterKey(code, m_setCaratteri); }); });
    connect(&b, &widgets::TextBoxBase::gotFocus, this, [this] {
        runStep([this] {
            // The colour is taken again on each focus gain, and the loss handler puts back exactly
            // that value.
            m_savedBackColor = box().backColor();
            box().setBackColor(kFocusBackColor);
        });
    });
    connect(&b, &widgets::TextBoxBase::lostFocus, this,
            [this] { runStep([this] { box().setBackColor(m_savedBackColor); }); });

    auto& m = members();
    m.bind(id::ScrollBars, InvokeKind::Put, [this](auto& a) {
        // The argument goes to the box as a Long, with no checkedInteger narrowing.
        windowlessBox().setScrollBars(a[0].toLong());
        return Variant();
    });
    m.bind(id::ScrollBars, InvokeKind::Get, [this](auto&) { return Variant::fromLong(windowlessBox().scrollBars()); });
    m.bind(id::MultiLine, InvokeKind::Get, [this](auto&) { return Variant::fromBoolean(windowlessBox().multiLine()); });
    m.bind(id::MultiLine, InvokeKind::Put, [this](auto& a) {
        windowlessBox().setMultiLine(a[0].toBoolean());
        notifyChanged(QStringLiteral("MultiLine"));
        return Variant();
    });
    m.bind(id::Alignment, InvokeKind::Put, [this](auto& a) {
        // Alignment is passed through as a Long, unlike Lestrow, which narrows it.
        box().setAlignment(a[0].toLong());
        notifyChanged(QStringLiteral("Alignment"));
        return Variant();
    });
    m.bind(id::Alignment, InvokeKind::Get, [this](auto&) { return Variant::fromLong(box().alignment()); });
    m.bind(id::SetCaratteri, InvokeKind::Get, [this](auto&) { return Variant::fromLong(m_setCaratteri); });
    m.bind(id::SetCaratteri, InvokeKind::Put, [this](auto& a) {
        // The value is not checked against the enumeration; filterKey treats anything other than 1
        // or 2 like Standard.
        m_setCaratteri = a[0].toLong();
        notifyChanged(QStringLiteral("SetCaratteri"));
        return Variant();
    });
}

// The static_cast holds because the box maker passed to the base constructor creates a
// WindowlessTextBox.
widgets::WindowlessTextBox& TextControl::windowlessBox() const
{
    return static_cast<widgets::WindowlessTextBox&>(box());
}

void TextControl::readProperties(const automation::PropertyBag& bag)
{
    auto& b = windowlessBox();
    // The order is Alignment, then the common properties, then MultiLine, Locked, ScrollBars and
    // SetCaratteri, each with its own default when the bag lacks it.
    b.setAlignment(bag.read(QStringLiteral("Alignment"), Variant::fromLong(0)).toLong());
    readCommonProperties(bag);
    b.setMultiLine(bag.read(QStringLiteral("MultiLine"), Variant::fromBoolean(false)).toBoolean());
    b.setLocked(bag.read(QStringLiteral("Locked"), Variant::fromBoolean(false)).toBoolean());
    b.setScrollBars(bag.read(QStringLiteral("ScrollBars"), Variant::fromLong(0)).toLong());
    // A bag without SetCaratteri gives 0, Standard, so keys pass unchanged.
    m_setCaratteri = bag.read(QStringLiteral("SetCaratteri"), Variant::fromLong(0)).toLong();
}

void TextControl::writeProperties(automation::PropertyBag& bag)
{
    const auto& b = windowlessBox();
    bag.write(QStringLiteral("Alignment"), Variant::fromLong(b.alignment()), Variant::fromLong(0));
    // MultiLine and Locked are already written by writeCommonProperties, so only ScrollBars and
    // SetCaratteri are added after it.
    writeCommonProperties(bag);
    bag.write(QStringLiteral("ScrollBars"), Variant::fromLong(b.scrollBars()), Variant::fromLong(0));
    bag.write(QStringLiteral("SetCaratteri"), Variant::fromLong(m_setCaratteri), Variant::fromLong(0));
}

void TextControl::paintControl()
{
    // Unlike Lestrow, the frame here does not follow the focus.
    control2D();
}

}  // namespace sorvane
