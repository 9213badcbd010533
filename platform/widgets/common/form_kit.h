#pragma once
// The few steps every form takes to lay out its controls as the original
// forms give them: a name and a place in twips, a font, OLE fore and back
// colours, captions, pictures and captioned frames.
#include "widgets/common/widgets_common_export.h"
#include "twips.h"

#include <QFont>
#include <QString>
#include <cstdint>

class QGroupBox;
class QLabel;
class QWidget;

namespace widgets {

// Names a control (tests find it by that name) and places it in twips.
template <typename W>
W* place(W* w, const QString& name, double left, double top, double width, double height)
{
    w->setObjectName(name);
    w->setGeometry(twipsRect(left, top, width, height));
    return w;
}

WIDGETS_COMMON_EXPORT QFont formFont(const QString& family, qreal points, bool bold = false);

// The fore colour of captions (labels, frame captions).
WIDGETS_COMMON_EXPORT void setForeColour(QWidget* w, uint32_t oleColour);
// An opaque background in the given colour.
WIDGETS_COMMON_EXPORT void setBackColour(QWidget* w, uint32_t oleColour);

WIDGETS_COMMON_EXPORT QLabel* caption(QWidget* parent, const QString& name, const QString& text, double left, double top, double width,
                double height, uint32_t foreColour);
// An image control: its picture scales to the control's size.
WIDGETS_COMMON_EXPORT QLabel* picture(QWidget* parent, const QString& name, double left, double top, double width, double height);
// A frame with a caption on its top edge, opaque in the back colour.
WIDGETS_COMMON_EXPORT QGroupBox* captionedFrame(QWidget* parent, const QString& name, const QString& text, double left, double top,
                          double width, double height, const QFont& font, uint32_t foreColour, uint32_t backColour);

}  // namespace widgets
