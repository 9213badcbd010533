/*
 * Renders each registered control's toolbox picture as text, one character per pixel. A picture
 * that cannot be read is replaced by its error text, and allPicturesRead is cleared so that the
 * caller can report failure.
 */
#include "toolbox_listing.h"

#include "hosting/toolbox_picture.h"

#include <QImage>

namespace controlhost {

namespace {

QString pictureAsText(const QImage& picture)
{
    static const QString ramp = QStringLiteral(" .:-=+*#%@");
    QString text;
    for (int y = 0; y < picture.height(); ++y) {
        text += QStringLiteral("    ");
        for (int x = 0; x < picture.width(); ++x)
            text += ramp.at((255 - qGray(picture.pixel(x, y))) * (ramp.size() - 1) / 255);
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace

ToolboxListing toolboxListing(const automation::Registry& registry)
{
    ToolboxListing listing;
    for (const automation::ClassRegistration& r : registry.classes()) {
        // Registered classes that are not controls are left out.
        if (!r.control)
            continue;
        listing.text += r.progId + QStringLiteral("  ") + r.toolboxBitmap + QLatin1Char('\n');
        try {
            listing.text += pictureAsText(hosting::toolboxPicture(automation::guidText(r.classId), registry));
        } catch (const automation::RuntimeError& e) {
            listing.text += QStringLiteral("    ") + QString::fromUtf8(e.what()) + QLatin1Char('\n');
            // The listing continues with the next class.
            listing.allPicturesRead = false;
        }
    }
    return listing;
}

}  // namespace controlhost
