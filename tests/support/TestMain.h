#pragma once

#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

// main() of a database test: exits 77 (reported as skipped) when the engine is not available.
#define KOVIRA_DB_TEST_MAIN(TestObject)                                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        if (!kovira::test::engineAvailable()) {                                                                        \
            std::fprintf(stderr, "no %s server for this test\n", qPrintable(kovira::test::engineName()));              \
            return 77;                                                                                                 \
        }                                                                                                              \
        TestObject tc;                                                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
