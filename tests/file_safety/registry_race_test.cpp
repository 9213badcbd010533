// Twenty processes registering twenty different libraries in one registry
// at the same moment: every registration is there afterwards and the file
// is a valid registry.
#include "automation/registry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Twenty copies of one library under twenty file names make twenty distinct libraries, each
// registered by its own child process, so that all twenty writes to the single registry file
// overlap.
constexpr int kProcesses = 20;
// Each round starts from a fresh registry file, so a race that only sometimes loses an entry gets
// three chances to show.
constexpr int kRounds = 3;

TEST(RegistryRace, TwentyProcessesRegisteringAtOnceLoseNothing)
{
    QTemporaryDir libraries;
    ASSERT_TRUE(libraries.isValid());
    QStringList paths;
    for (int i = 0; i < kProcesses; ++i) {
        // The two-digit, zero-padded index becomes the library's own name (librace07.so gives
        // race07), which is why the lookup below can build each progId with the same format.
        paths << libraries.filePath(QStringLiteral("librace%1.so").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RACE_LIBRARY), paths.back()));
    }

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        const QString registryPath = dir.filePath(QStringLiteral("registry.json"));
        std::vector<std::unique_ptr<QProcess>> children;
        for (const QString& library : paths) {
            children.push_back(std::make_unique<QProcess>());
            children.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Every child is started, and loads its library, before any is released. All twenty
            // then wait at their read of standard input.
            children.back()->start(QStringLiteral(REGISTER_LIBRARY), {registryPath, library});
            ASSERT_TRUE(children.back()->waitForStarted());
        }
        // QProcess sends what it is given only from its wait calls.
        for (auto& child : children) {
            // Each child gets its go line only after all of them are running, so their
            // registrations start as close together as the loop allows.
            child->write("go\n");
            ASSERT_TRUE(child->waitForBytesWritten());
        }
        for (auto& child : children) {
            // The 60000 ms bound per child makes a hung writer fail the round instead of stalling
            // the suite.
            ASSERT_TRUE(child->waitForFinished(60000));
            EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child->exitCode(), 0);
        }

        const automation::Registry registry(registryPath);
        // Exactly twenty classes must be registered: a write lost to another process's write shows
        // as fewer.
        EXPECT_EQ(registry.classes().size(), size_t(kProcesses));
        for (int i = 0; i < kProcesses; ++i) {
            const QString progId = QStringLiteral("race%1.cItem").arg(i, 2, 10, QLatin1Char('0'));
            const auto found = registry.findClass(progId);
            ASSERT_TRUE(found) << progId.toStdString();
            // The class's type library must be there too, so a registry that kept the class entry
            // but lost its library entry still fails.
            EXPECT_TRUE(registry.findTypeLibrary(found->typeLibraryId)) << progId.toStdString();
        }
        // No lock file may be left once every writer has finished.
        EXPECT_FALSE(QFile::exists(registryPath + QStringLiteral(".lock")));
    }
}

}  // namespace
