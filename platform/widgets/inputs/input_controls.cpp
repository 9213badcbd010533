/*
 * Wires the forms' input controls to their events. The combo box turns the picking of a list entry
 * into clicked and focus-in into gotFocus. The option button reports its group index when clicked
 * or set on, and the text box signals each text change and switches to masked echo when a password
 * character is set.
 */
#include "input_controls.h"

#include <QAbstractItemView>

namespace widgets {

EditableComboBox::EditableComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { emit clicked(); });
}

void EditableComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    emit gotFocus();
}

OptionButton::OptionButton(int index, QWidget* parent) : QRadioButton(parent), m_index(index)
{
    connect(this, &QRadioButton::clicked, this, [this] { emit optionClicked(m_index); });
}

void OptionButton::setValue(bool on)
{
    const bool was = isChecked();
    // optionClicked is raised only when an unchecked button is turned on, so selecting an already
    // selected button again is silent and turning one off never raises it.
    setChecked(on);
    if (on && !was)
        emit optionClicked(m_index);
}

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { emit changed(); });
}

void TextBox::setPasswordChar(const QString& ch)
{
    // Only the first character is kept, and only whether it is empty decides the echo mode.
    m_passwordChar = ch.left(1);
    setEchoMode(m_passwordChar.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

}  // namespace widgets
