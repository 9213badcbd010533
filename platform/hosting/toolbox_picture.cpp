/*
 * Reads a registered control's toolbox picture. The class's record is parsed into a library path
 * and a resource number. That library is loaded so its Qt resources are registered, and the bitmap
 * at the library's resource path is read. The image is checked to be 16 x 15 with at most 16
 * colours. Each failure raises its own error number, with a detail naming the class, the record or
 * the bitmap.
 */
#include "toolbox_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace hosting {

using namespace automation;

namespace {

RuntimeError errorOf(int32_t number, const QString& detail)
{
    return RuntimeError(number, vbErrorText(number) + QStringLiteral(": ") + detail);
}

struct ResourceReference {
    QString libraryPath;
    int number = 0;
};

// The record reads "<library>,<number>"; the library's path may itself hold
// commas, so the number is what follows the last one.
ResourceReference parseRecord(const ClassRegistration& r)
{
    const QString& text = r.toolboxBitmap;
    if (text.trimmed().isEmpty())
        throw errorOf(errc::ResourceNotFound, r.progId + QStringLiteral(" has no toolbox picture"));
    // The last comma splits the record, so "a,b,30000" gives library "a,b" and number 30000.
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    bool isNumber = false;
    // With no comma, isNumber stays false, so the record is refused below. A number of 0 or less,
    // or an empty library part, is refused too.
    const int number = comma < 0 ? 0 : text.mid(comma + 1).trimmed().toInt(&isNumber);
    const QString library = comma < 0 ? QString() : text.left(comma).trimmed();
    if (!isNumber || number <= 0 || library.isEmpty())
        throw errorOf(errc::InvalidFileFormat,
                      QStringLiteral("toolbox picture of %1 recorded as \"%2\"").arg(r.progId, text));
    return {library, number};
}

}  // namespace

QString bitmapResourcePath(const QString& libraryName, int number)
{
    return QStringLiteral(":/%1/bitmap/%2").arg(libraryName).arg(number);
}

QImage toolboxPicture(const QString& progIdOrClassId, const Registry& registry)
{
    const ClassRegistration r = registeredClass(registry, progIdOrClassId);
    const ResourceReference ref = parseRecord(r);
    // The file is checked before loading, so a missing file gets the file-not-found error rather
    // than a load failure.
    if (!QFileInfo(ref.libraryPath).isFile())
        throw errorOf(errc::FileNotFound, ref.libraryPath);
    // Loading the library registers its resources.
    const QString libraryName = loadComponentLibrary(ref.libraryPath).typeLibrary().name;
    const QString path = bitmapResourcePath(libraryName, ref.number);
    // An empty type-library name gives no usable resource path, so it counts as a missing
    // resource.
    if (libraryName.isEmpty() || !QFile::exists(path))
        throw errorOf(errc::ResourceNotFound,
                      QStringLiteral("no bitmap %1 in %2").arg(ref.number).arg(ref.libraryPath));

    const QString what = QStringLiteral("bitmap %1 of %2").arg(ref.number).arg(ref.libraryPath);
    QImageReader reader(path);
    // A size the reader knows beforehand spares decoding a picture that is refused anyway.
    if (reader.size().isValid() && reader.size() != kToolboxPictureSize)
        throw errorOf(errc::InvalidPicture, what + QStringLiteral(" is not 16 x 15"));
    const QImage image = reader.read();
    if (image.isNull())
        throw errorOf(errc::InvalidPicture, what + QStringLiteral(": ") + reader.errorString());
    if (image.size() != kToolboxPictureSize)
        throw errorOf(errc::InvalidPicture, what + QStringLiteral(" is not 16 x 15"));
    // A colour count of 0 means the image has no colour table, so a non-indexed image is refused
    // just like one with more than 16 colours.
    if (image.colorCount() < 1 || image.colorCount() > kToolboxPictureColours)
        throw errorOf(errc::InvalidPicture, what + QStringLiteral(" is not a bitmap of 16 colours"));
    return image;
}

}  // namespace hosting
