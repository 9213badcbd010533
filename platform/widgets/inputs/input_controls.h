#pragma once
// The standard input controls as the forms use them: the editable combo
// box with its got-focus and click events, the option button of an option
// group (index within the group), and the text box with a password character.
#include "widgets/inputs/widgets_inputs_export.h"
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace widgets {

// An editable combo box. gotFocus() when it receives the focus; clicked()
// when an entry is picked in its list (not when text is typed).
class WIDGETS_INPUTS_EXPORT EditableComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit EditableComboBox(QWidget* parent = nullptr);
    QString text() const { return currentText(); }
    void setText(const QString& text) { setEditText(text); }
    int listCount() const { return count(); }

signals:
    void gotFocus();
    void clicked();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// One option button of a group; the group is its parent's buttons with the
// same name. clicked(index) when it is selected by the user or by code.
class WIDGETS_INPUTS_EXPORT OptionButton : public QRadioButton {
    Q_OBJECT
public:
    OptionButton(int index, QWidget* parent = nullptr);
    int index() const { return m_index; }
    bool value() const { return isChecked(); }
    void setValue(bool on);  // selecting raises optionClicked, as the original's Value does

signals:
    void optionClicked(int index);

private:
    int m_index;
};

// A text box; a password character shows every typed character as that one.
// changed() after every change of the text, typed or set by code.
class WIDGETS_INPUTS_EXPORT TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);
    QString passwordChar() const { return m_passwordChar; }
    void setPasswordChar(const QString& ch);  // empty: plain text

signals:
    void changed();

private:
    QString m_passwordChar;
};

}  // namespace widgets
