// Errors ignored on purpose are still logged: at debug level, in the room's
// category, with the place, the error's number and its text; quiet unless
// QT_LOGGING_RULES switches the category on. Qt reads the variable when the
// application starts, so each test runs in a process of its own with the
// variable as it needs it. ResumeNext goes on after automation errors only.
#include "module1.h"

#include "automation/log_category.h"
#include "automation/resume_next.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

using namespace fennoch;

namespace {

// The debug lines logged while it lives, kept instead of printed.
class LogLines {
public:
    LogLines()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtDebugMsg)
                s_lines.append(QString::fromLatin1(context.category) + QStringLiteral(": ") + text);
        });
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

struct Combo final : ComboList {
    void clear() override { items.clear(); }
    void addItem(const QString& text) override { items.append(text); }
    int count() const override { return int(items.size()); }
    QStringList items{QStringLiteral("kept")};
};

// Runs the current test again in a child process, with QT_LOGGING_RULES set
// to `rules` (unset when empty), unless this process has it so already. True
// when the child ran it: the caller then leaves the checks to the child.
bool ranInChild(const QString& rules)
{
    if (qEnvironmentVariable("QT_LOGGING_RULES") == rules)
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!rules.isEmpty())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                            QString::fromLatin1(test->name()))});
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    return true;
}

const QString kDebugRules = QStringLiteral("meridel.*.debug=true");

// The database list of the transfer's form stays silent when the server
// cannot be reached; the error goes to the log.
QStringList databaseListOfAMissingServer()
{
    LogLines log;
    Combo combo;
    Module1::ListDatabases(combo, QStringLiteral("nohost\\NOSUCHSERVICE"), QString(), QString());
    EXPECT_TRUE(combo.items.isEmpty());
    return log.lines();
}

TEST(IgnoredErrors, AreLoggedWithPlaceNumberAndText)
{
    if (ranInChild(kDebugRules))
        return;
    const QStringList lines = databaseListOfAMissingServer();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("meridel.transfer: ListDatabases - error -2147467259 ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("NOSUCHSERVICE"))) << lines[0].toStdString();
}

TEST(IgnoredErrors, AreQuietWithoutLoggingRules)
{
    if (ranInChild(QString()))
        return;
    EXPECT_EQ(databaseListOfAMissingServer(), QStringList());
}

TEST(ResumeNext, GoesOnAfterAutomationErrorsAndLogsThem)
{
    if (ranInChild(kDebugRules))
        return;
    LogLines log;
    automation::ResumeNext onError(lcAutomation(), "Routine");
    int ran = 0;
    EXPECT_FALSE(onError.step([] { throw automation::vbError(5); }));
    EXPECT_TRUE(onError.step([&] { ++ran; }));
    EXPECT_TRUE(onError.test([]() -> bool { throw automation::vbError(9); }));
    EXPECT_EQ(ran, 1);
    ASSERT_TRUE(onError.lastError());
    EXPECT_EQ(onError.lastError()->number(), 9);
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("meridel.automation: Routine - error 5 Invalid procedure call or argument"),
                                        QStringLiteral("meridel.automation: Routine - error 9 Subscript out of range")}));
}

TEST(ResumeNext, LetsDefectsThrough)
{
    automation::ResumeNext onError(lcAutomation(), "Routine");
    EXPECT_THROW(onError.step([] { throw std::logic_error("broken invariant"); }), std::logic_error);
    EXPECT_THROW(onError.step([] { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_THROW(onError.test([]() -> bool { throw std::logic_error("broken invariant"); }), std::logic_error);
    EXPECT_FALSE(onError.lastError());
}

}  // namespace
