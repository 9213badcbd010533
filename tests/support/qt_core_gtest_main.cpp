// GoogleTest's main with a QCoreApplication, for the tests of engine code:
// the engines yield to the event loop and read the program's folder, and they
// never need a widget. An exception that escapes an event handler fails the
// test it happens in.
#include "support/escaped_exceptions.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testsupport::ExceptionRecordingApplication<QCoreApplication> app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Dunvale"));  // message boxes' default title
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
