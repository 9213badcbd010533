/*
 * Sets up the command button: its caption through QPushButton's text and mnemonic, and its picture
 * as an icon drawn at the picture's own size.
 */
#include "command_button.h"

namespace widgets {

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent)
{
    // Off, so focus inside a dialog does not make the button the default one.
    setAutoDefault(false);
}

CommandButton::CommandButton(const QString& caption, QWidget* parent) : CommandButton(parent)
{
    setCaption(caption);
}

void CommandButton::setCaption(const QString& caption)
{
    // QPushButton turns "&X" into the Alt+X shortcut itself.
    setText(caption);
}

void CommandButton::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    if (!picture.isNull())
        setIconSize(picture.deviceIndependentSize().toSize());
}

}  // namespace widgets
