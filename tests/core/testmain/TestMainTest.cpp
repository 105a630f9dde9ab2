#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// How a run of the two test classes went: it ended by itself, or it was
// stopped after a minute or a megabyte of output.
struct Run {
  bool ended = false;
  bool failed = false;  // a crash or a failing exit
  QByteArray output;
  qint64 milliseconds = 0;
};

// Runs the two classes with MURMELA_CRASH set to `crash`, temporary files in
// `temporaryFolder` and the test main's `arguments`.
Run runTwoClasses(const QString& crash, const QString& temporaryFolder, const QStringList& arguments = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("MURMELA_CRASH"), crash);
  environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
  environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  Run run;
  QElapsedTimer clock;
  clock.start();
  child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/two-test-classes"), arguments);
  while (child.state() != QProcess::NotRunning && clock.elapsed() < 60'000 && run.output.size() < (1 << 20)) {
    child.waitForReadyRead(100);
    run.output += child.readAll();
  }
  run.ended = child.state() == QProcess::NotRunning;
  if (!run.ended) {
    child.kill();
    child.waitForFinished();
  }
  run.milliseconds = clock.elapsed();
  run.output += child.readAll();
  run.failed = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
  return run;
}

}  // namespace

// The shared test main runs every class of an executable in one process.
class TestMainTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A crash ends the executable at once, with one message and a failing
  // exit, whatever class it is in. A run without one passes and leaves
  // nothing in the temporary folder, also where a class logs after the
  // folder of an earlier class went; and a signal one class ignores stays
  // ignored in the next.
  void endsAsItShould_data() {
    QTest::addColumn<QString>("crash");
    QTest::addColumn<QByteArray>("message");  // empty: no crash
    QTest::newRow("no crash") << "" << QByteArray();
    QTest::newRow("abort in the first class") << "abort first" << QByteArray("Received signal 6 (SIGABRT)");
    QTest::newRow("abort in the second class") << "abort second" << QByteArray("Received signal 6 (SIGABRT)");
    QTest::newRow("exception escaping the second class")
        << "throw second" << QByteArray("SecondOfTwo::logsAfterTheFirstFolderWent() Caught unhandled exception");
  }
  void endsAsItShould() {
    QFETCH(QString, crash);
    QFETCH(QByteArray, message);
    QTemporaryDir temporary;
    const Run run = runTwoClasses(crash, temporary.path());
    const qsizetype received = run.output.count("Received signal");
    QVERIFY2(run.ended, qPrintable(QStringLiteral("stopped after %1 ms and %2 bytes, %3 lines \"Received signal\"")
                                       .arg(run.milliseconds)
                                       .arg(run.output.size())
                                       .arg(received)));
    // A crash is said once; a run without one says none, also where a class
    // writes to a pipe without a reader after an earlier class ignored SIGPIPE.
    QVERIFY2(run.failed == !message.isEmpty() && received <= (message.isEmpty() ? 0 : 1), run.output.constData());
    if (!message.isEmpty()) QCOMPARE(run.output.count(message), 1);
    else QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  }

  // The classes named, in the order asked for.
  void runsTheClassesAsked_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("classes");
    const QString first = QStringLiteral("FirstOfTwo");
    const QString second = QStringLiteral("SecondOfTwo");
    QTest::newRow("one") << QStringList{"-class", second} << QStringList{second};
    QTest::newRow("two named, reversed") << QStringList{"-class", first, "-class", second, "-order", "reverse"}
                                         << QStringList{second, first};
  }
  void runsTheClassesAsked() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, classes);
    QTemporaryDir temporary;
    const Run run = runTwoClasses({}, temporary.path(), arguments);
    QVERIFY2(run.ended && !run.failed, run.output.constData());
    QStringList ran;
    for (const QByteArray& line : run.output.split('\n'))
      if (line.startsWith("********* Start testing of "))
        ran.append(QString::fromLatin1(line.mid(27).chopped(10)));
    QCOMPARE(ran, classes);
  }
};

MURMELA_TEST(TestMainTest)

#include "TestMainTest.moc"
