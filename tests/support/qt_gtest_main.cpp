// GoogleTest's main with a QApplication: the window tests need one, on
// whichever platform QT_QPA_PLATFORM names (offscreen under CTest). An
// exception that escapes an event handler fails the test it happens in.
#include "support/escaped_exceptions.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testsupport::ExceptionRecordingApplication<QApplication> app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dunvale"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
