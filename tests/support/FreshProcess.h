#pragma once

#include <QByteArray>

namespace murmela::test {

// A test function that needs a process where nothing else has run yet (the
// first use of something made once per process) runs again in a process of
// its own: this executable, started for that class and function alone, in a
// home of its own. What other classes of the executable did, in any order,
// cannot reach it.
struct FreshRun {
  bool passed = false;
  QByteArray output;
};
FreshRun runInFreshProcess(const char* testClass, const char* function);
// Whether this process is such a run.
bool inFreshProcess();

}  // namespace murmela::test

// At the top of a test function: runs it in a fresh process and passes or
// fails as it does there; in that process, goes on with the function's body.
#define MURMELA_IN_FRESH_PROCESS()                                                                   \
  if (!::murmela::test::inFreshProcess()) {                                                          \
    const ::murmela::test::FreshRun run =                                                            \
        ::murmela::test::runInFreshProcess(metaObject()->className(), QTest::currentTestFunction()); \
    QVERIFY2(run.passed, run.output.constData());                                                    \
    return;                                                                                          \
  }
