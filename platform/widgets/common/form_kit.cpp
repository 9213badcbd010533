/*
 * Helpers that the form code calls to create captions, image labels and captioned frames. Each one
 * names its control and places it in twips through place, then sets fonts and OLE colours through
 * palette roles. The colour helpers copy the widget's palette, change one role and set the palette
 * back.
 */
#include "form_kit.h"

#include "ole_color.h"

#include <QGroupBox>
#include <QLabel>

namespace widgets {

QFont formFont(const QString& family, qreal points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void setForeColour(QWidget* w, uint32_t oleColour)
{
    QPalette pal = w->palette();
    // Labels and group-box captions draw their text in WindowText, so that is the role that gets
    // the colour.
    pal.setColor(QPalette::WindowText, oleColor(oleColour));
    w->setPalette(pal);
}

void setBackColour(QWidget* w, uint32_t oleColour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, oleColor(oleColour));
    w->setPalette(pal);
    // Without auto-fill the Window colour would not be painted behind the widget, so the
    // background would not appear.
    w->setAutoFillBackground(true);
}

QLabel* caption(QWidget* parent, const QString& name, const QString& text, double left, double top, double width,
                double height, uint32_t foreColour)
{
    auto* l = place(new QLabel(text, parent), name, left, top, width, height);
    setForeColour(l, foreColour);
    return l;
}

QLabel* picture(QWidget* parent, const QString& name, double left, double top, double width, double height)
{
    auto* l = place(new QLabel(parent), name, left, top, width, height);
    // Scaled contents stretch any pixmap to the label's size instead of showing it at its own
    // size.
    l->setScaledContents(true);
    return l;
}

QGroupBox* captionedFrame(QWidget* parent, const QString& name, const QString& text, double left, double top,
                          double width, double height, const QFont& font, uint32_t foreColour, uint32_t backColour)
{
    // The frame is placed first; font and colours then apply to its caption and to its opaque
    // background.
    auto* g = place(new QGroupBox(text, parent), name, left, top, width, height);
    g->setFont(font);
    setForeColour(g, foreColour);
    setBackColour(g, backColour);
    return g;
}

}  // namespace widgets
