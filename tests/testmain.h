#ifndef TESTMAIN_H
#define TESTMAIN_H

// main() of a test program: the Qt application object the tests need (App: QCoreApplication or
// QApplication), then every test.

#include "app/startup.h"
#include "app/texttable.h"
#include "testsupport.h"

#include <gtest/gtest.h>

template <class App>
int runQtTests(int argc, char** argv)
{
    App app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The same for tests of the program's own windows and cycle: the shared mutexes and the text
// table are made first, as the program's start-up makes them.
template <class App>
int runProgramTests(int argc, char** argv)
{
    App app(argc, argv);
    createMutexes();
    FillTextTable();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#endif // TESTMAIN_H
