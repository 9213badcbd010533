/*
 * Draws and configures the command button, a QPushButton whose caption carries the "&" accelerator
 * and whose picture is shown as its icon at the picture's own size. When a picture is set and
 * pictureAbove is on, paintEvent draws the frame itself and then places the picture and caption.
 * Otherwise it leaves painting to QPushButton.
 */
#include "command_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace widgets {

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent)
{
    // Without auto-default, focusing the button inside a dialog does not make it the button that
    // Enter presses.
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
    // A null pixmap clears the icon and leaves the icon size as it was.
    setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    if (!picture.isNull())
        setIconSize(picture.deviceIndependentSize().toSize());
}

void CommandButton::setPictureAbove(bool above)
{
    m_pictureAbove = above;
    // Only painting depends on this flag, so a repaint is all that is needed.
    update();
}

void CommandButton::paintEvent(QPaintEvent* event)
{
    // With no picture or with the picture beside the caption, QPushButton's own drawing already
    // gives the right look.
    if (!m_pictureAbove || m_picture.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the face, and the two are then placed by
    // hand below.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, option);  // frame, face and focus only

    const QRect area = rect().adjusted(3, 3, -3, -3);
    const QSize size = m_picture.deviceIndependentSize().toSize();
    // For a 75x60 button and a 32x32 picture, the area spans 3..71 by 3..56, its centre x is 37,
    // and the picture lands at x 21, y 3.
    const QRect pictureRect(area.center().x() - size.width() / 2, area.top(), size.width(), size.height());
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    p.drawPixmap(pictureRect, icon().pixmap(size, devicePixelRatioF(), mode));
    // The caption gets the rest of the area: in that example from y 35, 22 pixels high, centred,
    // with the mnemonic underlined.
    const QRect textRect(area.left(), pictureRect.bottom() + 1, area.width(), area.bottom() - pictureRect.bottom());
    style()->drawItemText(&p, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                          QPalette::ButtonText);
}

}  // namespace widgets
