#include "ole_color.h"

#include <QGuiApplication>
#include <QPalette>

namespace widgets {

namespace {

// Windows' GetSysColor indices and the palette roles of the same meaning.
QColor systemColor(uint32_t index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 0: return pal.color(QPalette::Button);                              // scroll bar
    case 1: return pal.color(QPalette::Dark);                                // desktop
    case 2: return pal.color(QPalette::Highlight);                           // active caption
    case 3: return pal.color(QPalette::Mid);                                 // inactive caption
    case 4: return pal.color(QPalette::Window);                              // menu bar
    case 5: return pal.color(QPalette::Base);                                // window background
    case 6: return pal.color(QPalette::Shadow);                              // window frame
    case 7: return pal.color(QPalette::WindowText);                          // menu text
    case 8: return pal.color(QPalette::Text);                                // window text
    case 9: return pal.color(QPalette::HighlightedText);                     // caption text
    case 10: return pal.color(QPalette::Mid);                                // active border
    case 11: return pal.color(QPalette::Midlight);                           // inactive border
    case 12: return pal.color(QPalette::Dark);                               // application workspace
    case 13: return pal.color(QPalette::Highlight);                          // highlight
    case 14: return pal.color(QPalette::HighlightedText);                    // highlight text
    case 15: return pal.color(QPalette::Button);                             // button face
    case 16: return pal.color(QPalette::Mid);                                // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);           // grey text
    case 18: return pal.color(QPalette::ButtonText);                         // button text
    case 19: return pal.color(QPalette::Disabled, QPalette::WindowText);     // inactive caption text
    case 20: return pal.color(QPalette::Light);                              // button highlight
    case 21: return pal.color(QPalette::Shadow);                             // 3-D dark shadow
    case 22: return pal.color(QPalette::Midlight);                           // 3-D light
    case 23: return pal.color(QPalette::ToolTipText);                        // tool tip text
    case 24: return pal.color(QPalette::ToolTipBase);                        // tool tip background
    default: return pal.color(QPalette::WindowText);
    }
}

}  // namespace

QColor oleColor(uint32_t ole)
{
    if (ole & 0x80000000u)
        return systemColor(ole & 0x00FFFFFFu);
    return QColor(int(ole & 0xFF), int((ole >> 8) & 0xFF), int((ole >> 16) & 0xFF));
}

uint32_t toOleColor(const QColor& color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

}  // namespace widgets
