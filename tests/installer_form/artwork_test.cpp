// The installer's status pictures.
#include "status_pictures.h"

#include "support/qt_printers.h"
#include "support/raised.h"
#include "widgets/common/control_errors.h"

#include <QImage>
#include <gtest/gtest.h>

using dunvale::artwork::statusImageList;
using testsupport::raised;
using widgets::ImageList;

namespace {

// Eight keys in a fixed order. Each one maps to a 16 by 16 picture that is neither empty nor solid
// and differs from all the others. Lookups are case-sensitive, and adding a key twice fails.
TEST(ImageList, StatusKeysInOrderWithDistinctPictures)
{
    const ImageList list = statusImageList(16);
    const QStringList keys = {"OK", "TABELLA", "NO", "ATTENZIONE", "DB", "RUN", "PAUSE", "STOP"};
    EXPECT_EQ(list.keys(), keys);
    QList<QImage> images;
    for (const QString& key : keys) {
        const QPixmap pm = list.picture(key);
        ASSERT_FALSE(pm.isNull()) << key.toStdString();
        EXPECT_EQ(pm.deviceIndependentSize().toSize(), QSize(16, 16)) << key.toStdString();
        const QImage img = pm.toImage();
        // Something is drawn, and not over the whole square.
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                opaque += qAlpha(img.pixel(x, y)) > 0;
        // For 16 by 16 that is 256 pixels, so more than 51 must be drawn and fewer than 256.
        EXPECT_GT(opaque, img.width() * img.height() / 5) << key.toStdString();
        EXPECT_LT(opaque, img.width() * img.height()) << key.toStdString();
        for (const QImage& other : images)
            EXPECT_NE(img, other) << key.toStdString();
        images.append(img);
    }
    // "ok" differs from "OK" only in case, and the lookup fails with kElementNotFound.
    EXPECT_EQ(raised([&] { list.picture(QStringLiteral("ok")); }).number(), widgets::kElementNotFound);
    // The list is const, so the duplicate add is tried on a copy.
    ImageList copy = list;
    EXPECT_EQ(raised([&] { copy.add(QStringLiteral("OK"), QPixmap()); }).number(), widgets::kKeyNotUnique);
}

}  // namespace
