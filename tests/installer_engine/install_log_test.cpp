// The installation log: header on creation, levels, each message one whole
// line, failures swallowed.
#include "engine_test_support.h"
#include "support/scratch_file_system.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>

using dunvale::Global::WriteLog;
using enginetest::ProgramDirectory;

// The log lives at the program directory plus "/Dunvale.log". Creating it writes two header lines
// and a blank line, and each entry follows. Splitting on '\n' yields six parts, because the final
// newline leaves an empty last part.
TEST(InstallLog, HeaderWrittenWhenTheFileIsCreatedThenEntriesAppended)
{
    ProgramDirectory dir;
    EXPECT_EQ(dunvale::Global::logFilePath(), dir.path() + QStringLiteral("/Dunvale.log"));
    ASSERT_FALSE(dir.logExists());

    WriteLog(QStringLiteral("FASE 1 - CONNESSIONE A SQL SERVER"), 1);
    WriteLog(QStringLiteral("STEP 1 TERMINATO CORRETTAMENTE"), 1);

    const QStringList lines = dir.logText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6) << dir.logText().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("LOG INSTALLAZIONE DATABASE MERIDEL PRO"));
    // Requires a date as dd/MM/yyyy and a 24-hour time, with hours limited to 00–23 and minutes to
    // 00–59.
    const QRegularExpression stamp(
        QStringLiteral("^OPERAZIONE ESEGUITA IL : (\\d\\d/\\d\\d/\\d{4}) ORE : ([01]\\d|2[0-3]):[0-5]\\d$"));
    const auto match = stamp.match(lines[1]);
    ASSERT_TRUE(match.hasMatch()) << lines[1].toStdString();
    const QDate written = QDate::fromString(match.captured(1), QStringLiteral("dd/MM/yyyy"));
    // A one-day tolerance covers a run that crosses midnight between the write and the check.
    EXPECT_LE(std::abs(written.daysTo(QDate::currentDate())), 1) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("\tFASE 1 - CONNESSIONE A SQL SERVER"));
    EXPECT_EQ(lines[4], QStringLiteral("\tSTEP 1 TERMINATO CORRETTAMENTE"));
    EXPECT_EQ(lines[5], QString());  // the last line ends in "\n"
}

// Deleting the file makes the next write create it again with a fresh header. The first entry is
// gone with the file, so the body holds only "\tseconda\n".
TEST(InstallLog, NewHeaderAfterTheFileWasDeleted)
{
    ProgramDirectory dir;
    WriteLog(QStringLiteral("prima"), 1);
    ASSERT_TRUE(QFile::remove(dunvale::Global::logFilePath()));
    WriteLog(QStringLiteral("seconda"), 1);
    EXPECT_EQ(dir.countInLog(QStringLiteral("LOG INSTALLAZIONE DATABASE MERIDEL PRO")), 1);
    EXPECT_EQ(dir.logBody(), QStringLiteral("\tseconda\n"));
}

// The header is written only when the file is created. An existing empty file gets none, and level
// 0 adds no tab, leaving just "riga\n".
TEST(InstallLog, EmptyExistingFileGetsNoHeader)
{
    ProgramDirectory dir;
    QFile f(dunvale::Global::logFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    WriteLog(QStringLiteral("riga"), 0);
    EXPECT_EQ(dir.logText(), QStringLiteral("riga\n"));
}

// message and level go to WriteLog; line is the whole text expected after the header.
struct EntryCase {
    const char* message;
    int16_t level;
    const char* line;
};

class LogEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(LogEntry, TabsByLevelThenTheMessageOnOneLine)
{
    ProgramDirectory dir;
    WriteLog(QString::fromUtf8(GetParam().message), GetParam().level);
    EXPECT_EQ(dir.logBody(), QString::fromUtf8(GetParam().line));
}

// A level of n puts n tabs before the message, and an empty message still makes one line. Each
// control character becomes exactly one blank, so "(\r\n  A" gives "(", two blanks for CR and LF,
// the two original blanks, then "A": four blanks in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogEntry,
    ::testing::Values(EntryCase{"livello zero", 0, "livello zero\n"}, EntryCase{"livello uno", 1, "\tlivello uno\n"},
                      EntryCase{"livello due", 2, "\t\tlivello due\n"}, EntryCase{"", 2, "\t\t\n"},
                      EntryCase{"", 0, "\n"},
                      // Line breaks and other control characters become blanks:
                      // no text can split an entry or forge another.
                      EntryCase{"CREATE TABLE T (\r\n  A int\r\n)", 2, "\t\tCREATE TABLE T (    A int  )\n"},
                      EntryCase{"*** Si è verificato un errore.\nErrore : x", 2,
                                "\t\t*** Si è verificato un errore. Errore : x\n"},
                      EntryCase{"a\tb\x1b[2Jc\u2028d\u0085e", 1, "\ta b [2Jc d e\n"},
                      EntryCase{"valore\n\tSTEP 2 TERMINATO CORRETTAMENTE", 1,
                                "\tvalore  STEP 2 TERMINATO CORRETTAMENTE\n"}));

TEST(InstallLog, TextIsUtf8)
{
    ProgramDirectory dir;
    // è must reach the file as the two UTF-8 bytes C3 A8.
    WriteLog(QStringLiteral("Si è verificato"), 0);
    QFile f(dunvale::Global::logFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("Si \xC3\xA8 verificato\n"));
}

// Two failure cases: a program directory that does not exist, and a directory in the log file's
// place. In both, the write must neither throw nor create the file, and the directory must be left
// as it is.
TEST(InstallLog, UnwritableLocationLosesTheEntrySilently)
{
    ProgramDirectory dir;
    const QString missing = dir.path() + QStringLiteral("/non/esiste");
    dunvale::Global::setProgramDirectory(missing);
    EXPECT_NO_THROW(WriteLog(QStringLiteral("persa"), 1));
    EXPECT_FALSE(QFile::exists(missing + QStringLiteral("/Dunvale.log")));

    // A directory in the log file's place: nothing written, nothing raised.
    dunvale::Global::setProgramDirectory(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Dunvale.log")));
    EXPECT_NO_THROW(WriteLog(QStringLiteral("persa"), 1));
    EXPECT_TRUE(QFileInfo(dunvale::Global::logFilePath()).isDir());
}

// On a full disk an entry is lost whole: the file keeps its complete lines
// and nothing of the entry that did not fit.
class FullDiskLog : public ::testing::TestWithParam<testsupport::FullDisk> {};

// Writes one entry, saves the file's bytes, then fills the scratch file system. The tmpfs case is
// skipped when mounting is not allowed.
TEST_P(FullDiskLog, AnEntryThatDoesNotFitIsLostWhole)
{
    testsupport::ScratchFileSystem fs(GetParam());
    if (GetParam() == testsupport::FullDisk::Tmpfs && !fs.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here; the file-size limit case stands in";
    dunvale::Global::setProgramDirectory(fs.path());
    WriteLog(QStringLiteral("prima"), 1);
    QFile f(dunvale::Global::logFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    fs.fill();

    // Larger than what is left of the file's last block and than the limit.
    EXPECT_NO_THROW(WriteLog(QString(10000, QLatin1Char('x')), 1));
    // A small entry after the rejected one may fit or not; either way the file must still end on a
    // newline.
    EXPECT_NO_THROW(WriteLog(QStringLiteral("ultima"), 1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    // Put back before the checks, so a failing check cannot leave later tests writing to the
    // scratch file system. An empty value restores the executable's folder, as the last test
    // shows.
    dunvale::Global::setProgramDirectory(QString());
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_TRUE(after.endsWith('\n'));
    // Any "xx" would mean part of the 10000-character entry reached the disk.
    EXPECT_FALSE(after.contains("xx")) << "a partial entry was left: " << after.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FullDiskLog,
                         ::testing::Values(testsupport::FullDisk::Tmpfs, testsupport::FullDisk::FileSizeLimit),
                         [](const auto& info) { return std::string(testsupport::fullDiskName(info.param)); });

TEST(ProgramDirectory, DefaultIsTheExecutablesFolder)
{
    // An empty path resets the directory to QCoreApplication::applicationDirPath.
    dunvale::Global::setProgramDirectory(QString());
    EXPECT_EQ(dunvale::Global::programDirectory(), QCoreApplication::applicationDirPath());
}
