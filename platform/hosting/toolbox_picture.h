#pragma once
// A control's toolbox picture, read back through the class registry: the
// class's record names a library and a bitmap resource number
// ("<library>,30000"), and the library carries the picture as a Qt resource
// at bitmapResourcePath(its type library's name, that number).
#include "hosting/hosting_export.h"
#include "automation/registry.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace hosting {

// A toolbox picture is 16 x 15 pixels with at most 16 colours.
inline constexpr QSize kToolboxPictureSize{16, 15};
inline constexpr int kToolboxPictureColours = 16;

// Where a library keeps its bitmap resource of that number:
// ":/<library name>/bitmap/<number>".
HOSTING_EXPORT QString bitmapResourcePath(const QString& libraryName, int number);

// The toolbox picture of a registered class, by registered name or class
// identity: an indexed image of kToolboxPictureSize with at most
// kToolboxPictureColours colours. Raises 429 when the class is not
// registered or its library does not load, 326 when the class has no
// picture or its library lacks the resource, 321 when the record is not
// "<library>,<number>", 53 when the library's file is missing, and 481 when
// the resource is not such a picture.
HOSTING_EXPORT QImage toolboxPicture(const QString& progIdOrClassId,
                                     const automation::Registry& registry = automation::Registry());

}  // namespace hosting
