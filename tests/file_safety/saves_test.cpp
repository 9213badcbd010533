// Every whole-file save on a full and on a read-only file system: the save
// raises an error naming the file, the old file keeps every byte, and no
// temporary file is left beside it.
#include "support/raised.h"
#include "support/scratch_file_system.h"

#include "adodb/persisted/persisted_xml.h"
#include "automation/property_bag.h"
#include "automation/registry.h"
#include "widgets/grid/grid_control.h"

#include <functional>

namespace {

using automation::Variant;
using testsupport::FullDisk;
using testsupport::raised;
using testsupport::ScratchFileSystem;

// A save writes version 0 (small) or version 1 (larger than the file-size
// limit of a full disk) of its file.
struct SaveCase {
    const char* name;
    // Writes the file at path from scratch. Both versions use the same code path, so the only
    // difference between them is the size.
    std::function<void(const QString& path, int version)> save;
    // This is the error number the refused save must raise. The persisted recordset raises a
    // different number from the other three saves.
    int32_t error;
};

// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Reads the whole file. A file that cannot be opened fails the current test and returns an empty
// array.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Each entry is one whole-file save. Every entry runs once under each full-disk kind and once on a
// read-only file system.
const SaveCase kSaves[] = {
    {"PropertyBag",
     [](const QString& path, int version) {
         automation::PropertyBag bag;
         bag.write(QStringLiteral("Text"), Variant(version ? QString(5000, QLatin1Char('x')) : QStringLiteral("old")),
                   Variant(QString()));
         bag.saveToFile(path);
     },
     automation::errc::PathFileAccessError},
    {"GridLayout",
     [](const QString& path, int version) {
         gridex::GridControl grid;
         grid.setTextSetting(gridex::dispid::Caption, QString(version ? 5000 : 3, QLatin1Char('c')));
         grid.SaveLayoutFile(path);
     },
     automation::errc::PathFileAccessError},
    {"ClassRegistry",
     [](const QString& path, int version) {
         // Version 1 registers a different library from version 0, so the second save has new
         // content to write.
         automation::Registry(path).registerServer(QString::fromUtf8(version ? RACE_LIBRARY : SAMPLE_LIBRARY));
     },
     automation::errc::PathFileAccessError},
    {"PersistedRecordset",
     [](const QString& path, int version) {
         std::vector<adodb::Row> rows;
         // 300 rows against 1 makes the version-1 file the one too large for a full disk.
         for (int i = 0; i < (version ? 300 : 1); ++i)
             rows.push_back({Variant::fromLong(i), Variant(QStringLiteral("row %1").arg(i))});
         adodb::persisted::writeFile(path,
                                     {{QStringLiteral("id"), adodb::adInteger},
                                      {QStringLiteral("name"), adodb::adVarWChar, false, true, 40}},
                                     rows);
     },
     automation::errc::UnspecifiedError},
};

// This check is shared by both suites: the version-1 save must raise the case's error, name the
// path in its description, leave the old bytes untouched, and leave nothing in the directory
// except the old file.
void expectRefusedAndKept(const ScratchFileSystem& fs, const SaveCase& c, const QString& path, const QByteArray& before)
{
    const automation::RuntimeError e = raised([&] { c.save(path, 1); });
    EXPECT_EQ(e.number(), c.error) << e.what();
    EXPECT_TRUE(e.description().contains(path)) << e.what();
    EXPECT_EQ(bytesOf(path), before);
    // Only "saved" may remain, so any temporary file the save created beside it makes this fail.
    EXPECT_EQ(fs.entries(), QStringList{QStringLiteral("saved")});
}

class FullDiskSave : public ::testing::TestWithParam<std::tuple<FullDisk, SaveCase>> {};

TEST_P(FullDiskSave, RaisesNamingTheFileAndKeepsTheOldOne)
{
    const auto& [kind, c] = GetParam();
    ScratchFileSystem fs(kind);
    // Where mounting is refused, the tmpfs variant is skipped and only the file-size-limit variant
    // of the same case runs.
    if (kind == FullDisk::Tmpfs && !fs.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here; the file-size limit cases stand in";
    const QString path = fs.filePath(QStringLiteral("saved"));
    // The small version is saved before the disk is filled, so there is an old file whose bytes
    // must survive.
    c.save(path, 0);
    const QByteArray before = bytesOf(path);
    // An empty old file would make the byte comparison pass no matter what the save did.
    ASSERT_FALSE(before.isEmpty());
    fs.fill();
    expectRefusedAndKept(fs, c, path, before);
}

// Every save is run against each kind of full disk (2 x 4 = 8 tests), each named as kind_case.
INSTANTIATE_TEST_SUITE_P(Saves, FullDiskSave,
                         ::testing::Combine(::testing::Values(FullDisk::Tmpfs, FullDisk::FileSizeLimit),
                                            ::testing::ValuesIn(kSaves)),
                         [](const auto& info) {
                             return std::string(testsupport::fullDiskName(std::get<0>(info.param))) + "_"
                                 + std::get<1>(info.param).name;
                         });

class ReadOnlySave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ReadOnlySave, RaisesNamingTheFileAndKeepsTheOldOne)
{
    const SaveCase& c = GetParam();
    ScratchFileSystem fs(FullDisk::Tmpfs);
    const QString path = fs.filePath(QStringLiteral("saved"));
    c.save(path, 0);
    const QByteArray before = bytesOf(path);
    // The file system is made read-only only after the first save, so the old file exists before
    // writes are refused.
    if (!fs.makeReadOnly())
        GTEST_SKIP() << "no read-only file system or folder can bind this process here";
    expectRefusedAndKept(fs, c, path, before);
}

INSTANTIATE_TEST_SUITE_P(Saves, ReadOnlySave, ::testing::ValuesIn(kSaves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
