// The control libraries' toolbox pictures: recorded by self-registration as
// "<library>,30000", read back through the class registry, removed with the
// library, and a clear error for a record the library cannot answer.
#include "toolbox_listing.h"

#include "hosting/toolbox_picture.h"
#include "automation/registry.h"
#include "support/qt_printers.h"
#include "support/raised.h"
#include "support/registry_records.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using automation::errc::CantCreateObject;
using hosting::toolboxPicture;
using testsupport::raised;

namespace {

// One registered name per library registered in SetUp.
const QString kSorvane = QStringLiteral("Sorvane.ctlTextControl");
const QString kLestrow = QStringLiteral("Lestrow.ctlTextControl");
const QString kPindrel = QStringLiteral("Pindrel.ctlComboControl");

// The expected record uses the canonical path, resolved through links and relative parts, since
// the registry stores the path in that form.
QString libraryPath(const char* built)
{
    return QFileInfo(QString::fromUtf8(built)).canonicalFilePath();
}

class ToolboxPictures : public ::testing::Test {
protected:
    // Each test gets a new temporary directory and registry file with all three libraries
    // registered.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* library : {SORVANE_LIBRARY, LESTROW_LIBRARY, PINDREL_LIBRARY})
            registry.registerServer(QString::fromUtf8(library));
    }
    QString registryText() const
    {
        QFile f(registry.filePath());
        // A registry file that cannot be opened reads as empty text.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
    // Declared after dir, so dir is constructed first and the registry file path lies inside it.
    automation::Registry registry{dir.filePath(QStringLiteral("registry.json"))};
};

TEST_F(ToolboxPictures, EachLibraryRecordsItsPictureAndGivesItBack)
{
    const std::vector<std::pair<QString, QString>> controls{
        {kSorvane, libraryPath(SORVANE_LIBRARY)}, {kLestrow, libraryPath(LESTROW_LIBRARY)},
        {kPindrel, libraryPath(PINDREL_LIBRARY)}};
    for (const auto& [progId, library] : controls) {
        SCOPED_TRACE(progId.toStdString());
        // Registration records the library's canonical path followed by ",30000".
        EXPECT_EQ(registry.findClass(progId)->toolboxBitmap, library + QStringLiteral(",30000"));
        const QImage picture = toolboxPicture(progId, registry);
        // Each picture is 16 by 15 and uses between 1 and 16 palette colours.
        EXPECT_EQ(picture.size(), QSize(16, 15));
        EXPECT_GE(picture.colorCount(), 1);
        EXPECT_LE(picture.colorCount(), 16);
    }
    const QImage sorvane = toolboxPicture(kSorvane, registry);
    // The two text controls share one picture; the combo control's differs.
    EXPECT_EQ(toolboxPicture(kLestrow, registry), sorvane);
    EXPECT_NE(toolboxPicture(kPindrel, registry), sorvane);
    // By class identity as by name.
    EXPECT_EQ(toolboxPicture(automation::guidText(registry.findClass(kPindrel)->classId), registry),
              toolboxPicture(kPindrel, registry));
}

TEST_F(ToolboxPictures, UnregisteringRemovesTheRecord)
{
    // Only Pindrel's library is unregistered here.
    registry.unregisterServer(QString::fromUtf8(PINDREL_LIBRARY));
    EXPECT_FALSE(registry.findClass(kPindrel));
    EXPECT_FALSE(registryText().contains(libraryPath(PINDREL_LIBRARY) + QStringLiteral(",30000")));
    // Once its class is gone the picture raises CantCreateObject, while Sorvane's is still read.
    EXPECT_EQ(raised([&] { toolboxPicture(kPindrel, registry); }).number(), CantCreateObject);
    EXPECT_EQ(toolboxPicture(kSorvane, registry).size(), QSize(16, 15));

    registry.unregisterServer(QString::fromUtf8(SORVANE_LIBRARY));
    registry.unregisterServer(QString::fromUtf8(LESTROW_LIBRARY));
    EXPECT_TRUE(registry.classes().empty());
    // With all three unregistered no class and no ",30000" record remains in the file.
    EXPECT_FALSE(registryText().contains(QStringLiteral(",30000")));
}

TEST_F(ToolboxPictures, ARecordTheLibraryCannotAnswerIsAClearError)
{
    using namespace automation::errc;
    const QString pindrel = libraryPath(PINDREL_LIBRARY);
    // A file with text content in place of a library.
    const QString notALibrary = dir.filePath(QStringLiteral("libNotAControl.so"));
    QFile f(notALibrary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    // Wrong resource numbers give ResourceNotFound, including ", 29999", whose space before the
    // number is accepted; a missing comma or number, the letter O, a minus sign or an empty path
    // give InvalidFileFormat; a missing file gives FileNotFound; a non-library gives
    // CantCreateObject; detail is text the description must contain.
    const struct {
        QString record;
        int32_t number;
        const char* detail;
    } cases[] = {
        {pindrel + QStringLiteral(",30001"), ResourceNotFound, "30001"},
        {pindrel + QStringLiteral(", 29999"), ResourceNotFound, "29999"},
        {QString(), ResourceNotFound, "no toolbox picture"},
        {pindrel, InvalidFileFormat, "recorded as"},
        {pindrel + QStringLiteral(","), InvalidFileFormat, "recorded as"},
        {pindrel + QStringLiteral(",3OOOO"), InvalidFileFormat, "recorded as"},
        {pindrel + QStringLiteral(",-30000"), InvalidFileFormat, "recorded as"},
        {QStringLiteral(",30000"), InvalidFileFormat, "recorded as"},
        {dir.filePath(QStringLiteral("libGone.so,30000")), FileNotFound, "libGone.so"},
        {notALibrary + QStringLiteral(",30000"), CantCreateObject, "libNotAControl.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        // Each case overwrites Pindrel's record in the registry file, replacing the previous
        // case's.
        testsupport::setToolboxRecord(registry.filePath(), kPindrel, c.record);
        const automation::RuntimeError e = raised([&] { toolboxPicture(kPindrel, registry); });
        EXPECT_EQ(e.number(), c.number) << e.what();
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.detail))) << e.what();
        // The other controls' pictures are untouched.
        EXPECT_EQ(toolboxPicture(kLestrow, registry), toolboxPicture(kSorvane, registry));
    }
}

TEST_F(ToolboxPictures, TheHostListsEveryControlWithItsPictureOrItsError)
{
    const controlhost::ToolboxListing listing = controlhost::toolboxListing(registry);
    EXPECT_TRUE(listing.allPicturesRead);
    const QStringList lines = listing.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sixteen lines per control: a header ending in the record and 15 rows of 4 + 16 characters,
    // one row per picture row.
    ASSERT_EQ(lines.size(), 3 * 16) << listing.text;
    for (int i = 0; i < lines.size(); i += 16) {
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral(",30000"))) << lines[i];
        for (int row = 1; row <= 15; ++row)
            EXPECT_EQ(lines[i + row].size(), 4 + 16) << lines[i + row];
    }
    EXPECT_TRUE(listing.text.contains(kSorvane) && listing.text.contains(kLestrow) && listing.text.contains(kPindrel));

    // ",7" names a resource the Lestrow library does not answer.
    testsupport::setToolboxRecord(registry.filePath(), kLestrow, libraryPath(LESTROW_LIBRARY) + QStringLiteral(",7"));
    const controlhost::ToolboxListing damaged = controlhost::toolboxListing(registry);
    EXPECT_FALSE(damaged.allPicturesRead);
    EXPECT_TRUE(damaged.text.contains(QStringLiteral("error 326"))) << damaged.text;
    // The damaged control gives 2 lines instead of 16, and allPicturesRead turns false.
    EXPECT_EQ(damaged.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2 * 16 + 2) << damaged.text;
}

}  // namespace
