#pragma once
// The captioned pane (`FramePlus`): a panel with a caption strip along its
// top edge (bold by default) and an optional background picture that
// fills the panel. Child controls are placed in twips relative to the pane.
#include "widgets/pane/widgets_pane_export.h"
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace widgets {

class WIDGETS_PANE_EXPORT CaptionedPane : public QWidget {
    Q_OBJECT
public:
    explicit CaptionedPane(QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& text);
    bool captionBold() const;
    void setCaptionBold(bool bold);
    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);  // a null pixmap removes it
    QLabel* captionLabel() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_caption;
    QPixmap m_picture;
};

}  // namespace widgets
