#pragma once
// The maker's command button: a caption in which "&" marks the Alt-key
// accelerator, an optional picture beside the caption, a tool tip, and the
// usual enabled, visible and focus states of a widget. Its click is the
// clicked() signal (mouse, space bar or accelerator).
#include "widgets/button/widgets_button_export.h"
#include <QPixmap>
#include <QPushButton>

namespace widgets {

class WIDGETS_BUTTON_EXPORT CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr);
    CommandButton(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString& caption);  // "&X" makes Alt+X click the button

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);  // a null pixmap removes it

    // Draws the picture centred above the caption instead of beside it
    // (for tall, narrow buttons).
    bool pictureAbove() const { return m_pictureAbove; }
    void setPictureAbove(bool above);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    bool m_pictureAbove = false;
};

}  // namespace widgets
