#ifndef TESTS_SHELL_MAINWINDOWMAIN_H
#define TESTS_SHELL_MAINWINDOWMAIN_H

// main() of the test programs that build the whole main window: the program's own application
// object (MApplication, made on the heap and kept as the program keeps it), the shared mutexes and
// the text table, then every test.

#include "app/startup.h"
#include "app/texttable.h"
#include "shell/mapplication.h"

#include <gtest/gtest.h>

inline int runMainWindowTests(int argc, char** argv)
{
    MApplication::_instance = new MApplication(argc, argv);
    createMutexes();
    FillTextTable();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#endif // TESTS_SHELL_MAINWINDOWMAIN_H
