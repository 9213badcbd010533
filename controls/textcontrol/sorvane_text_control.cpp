#include "sorvane_text_control.h"

#include "automation/controls/control_values.h"
#include "key_filter.h"
#include "sorvane_type_library.h"

namespace sorvane {

using automation::InvokeKind;
using automation::Variant;
using automation::oleColourArg;
using automation::oleColourValue;

namespace {

constexpr uint32_t kFocusBackColor = 0x80FFFF;
constexpr uint32_t kWindowBackground = 0x80000005;

const textcontrol::SharedMemberIds kIds{id::Locked,    id::Control3D, id::Control2D, id::Text,      id::MaxLength,
                                        id::SelStart,  id::SelLength, id::SelText,   id::BackColor, id::Enabled};

}  // namespace

TextControl::TextControl(automation::ControlSite& site, QWidget* parent)
    : TextControlBase(
          sorvane::typeLibrary(), textControlClassId(), site, parent,
          [](QWidget* p) { return new widgets::WindowlessTextBox(p); }, kIds)
{
    auto& b = windowlessBox();
    b.setLeft(210);
    b.setTop(360);
    b.setBoxWidth(1875);
    b.setBoxHeight(255);

    connect(&b, &widgets::TextBoxBase::keyPress, this, [this](qint16& code) { code = filterKey(code, m_setCaratteri); });
    connect(&b, &widgets::TextBoxBase::gotFocus, this, [this] {
        m_savedBackColor = box().backColor();
        box().setBackColor(kFocusBackColor);
    });
    connect(&b, &widgets::TextBoxBase::lostFocus, this, [this] { box().setBackColor(m_savedBackColor); });

    auto& m = members();
    m.bind(id::ScrollBars, InvokeKind::Put, [this](auto& a) {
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
        box().setAlignment(a[0].toLong());
        notifyChanged(QStringLiteral("Alignment"));
        return Variant();
    });
    m.bind(id::Alignment, InvokeKind::Get, [this](auto&) { return Variant::fromLong(box().alignment()); });
    m.bind(id::SetCaratteri, InvokeKind::Get, [this](auto&) { return Variant::fromLong(m_setCaratteri); });
    m.bind(id::SetCaratteri, InvokeKind::Put, [this](auto& a) {
        m_setCaratteri = a[0].toLong();
        notifyChanged(QStringLiteral("SetCaratteri"));
        return Variant();
    });
}

widgets::WindowlessTextBox& TextControl::windowlessBox() const
{
    return static_cast<widgets::WindowlessTextBox&>(box());
}

void TextControl::readProperties(const automation::PropertyBag& bag)
{
    auto& b = windowlessBox();
    b.setAlignment(bag.read(QStringLiteral("Alignment"), Variant::fromLong(0)).toLong());
    b.setText(bag.read(QStringLiteral("Text"), Variant("")).toString());
    b.setBackColor(oleColourArg(bag.read(QStringLiteral("BackColor"), Variant::fromLong(int32_t(kWindowBackground)))));
    b.setBoxFont(automation::fontArg(bag.read(QStringLiteral("Font"), ambientFontCopy())));
    b.setEnabled(bag.read(QStringLiteral("Enabled"), Variant::fromBoolean(true)).toBoolean());
    b.setMaxLength(bag.read(QStringLiteral("MaxLength"), Variant::fromInteger(0)).toLong());
    b.setMultiLine(bag.read(QStringLiteral("MultiLine"), Variant::fromBoolean(false)).toBoolean());
    b.setLocked(bag.read(QStringLiteral("Locked"), Variant::fromBoolean(false)).toBoolean());
    b.setScrollBars(bag.read(QStringLiteral("ScrollBars"), Variant::fromLong(0)).toLong());
    m_setCaratteri = bag.read(QStringLiteral("SetCaratteri"), Variant::fromLong(0)).toLong();
}

void TextControl::writeProperties(automation::PropertyBag& bag)
{
    const auto& b = windowlessBox();
    bag.write(QStringLiteral("Alignment"), Variant::fromLong(b.alignment()), Variant::fromLong(0));
    bag.write(QStringLiteral("Text"), Variant(b.text()), Variant(""));
    bag.write(QStringLiteral("BackColor"), oleColourValue(b.backColor()), Variant::fromLong(int32_t(kWindowBackground)));
    bag.write(QStringLiteral("Font"), Variant::fromObject(b.boxFont()), ambientFont());
    bag.write(QStringLiteral("Enabled"), Variant::fromBoolean(boxEnabled()), Variant::fromBoolean(true));
    bag.write(QStringLiteral("MaxLength"), Variant::fromLong(b.maxLength()), Variant::fromInteger(0));
    bag.write(QStringLiteral("MultiLine"), Variant::fromBoolean(b.multiLine()), Variant::fromBoolean(false));
    bag.write(QStringLiteral("Locked"), Variant::fromBoolean(b.locked()), Variant::fromBoolean(false));
    bag.write(QStringLiteral("ScrollBars"), Variant::fromLong(b.scrollBars()), Variant::fromLong(0));
    bag.write(QStringLiteral("SetCaratteri"), Variant::fromLong(m_setCaratteri), Variant::fromLong(0));
}

void TextControl::paintControl()
{
    control2D();
}

}  // namespace sorvane
