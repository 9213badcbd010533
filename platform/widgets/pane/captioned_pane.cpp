/*
 * Draws a panel with an optional picture stretched over its whole rectangle and a one-pixel
 * border, with a caption label laid over the top edge. The caption's text and boldness are held
 * only by the label, so the getters read them back from it.
 */
#include "captioned_pane.h"

#include <QLabel>
#include <QPainter>

namespace widgets {

namespace {
constexpr int kCaptionHeight = 20;
}

CaptionedPane::CaptionedPane(QWidget* parent) : QWidget(parent), m_caption(new QLabel(this))
{
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Mid);
    m_caption->setContentsMargins(6, 0, 6, 0);
    setCaptionBold(true);
    setAutoFillBackground(true);
}

QString CaptionedPane::caption() const
{
    return m_caption->text();
}

void CaptionedPane::setCaption(const QString& text)
{
    m_caption->setText(text);
}

bool CaptionedPane::captionBold() const
{
    return m_caption->font().bold();
}

void CaptionedPane::setCaptionBold(bool bold)
{
    QFont f = m_caption->font();
    f.setBold(bold);
    m_caption->setFont(f);
}

void CaptionedPane::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void CaptionedPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_picture.isNull())
        p.drawPixmap(rect(), m_picture);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CaptionedPane::resizeEvent(QResizeEvent*)
{
    // The one-pixel inset keeps the border drawn by paintEvent visible around the strip. lower()
    // puts the label beneath its siblings, so child controls placed over the strip are drawn on
    // top of it.
    m_caption->setGeometry(1, 1, width() - 2, kCaptionHeight);
    m_caption->lower();
}

}  // namespace widgets
