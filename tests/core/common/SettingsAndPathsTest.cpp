/*
 * Tests the app's common helpers: where the app folder lies and how an override or reset changes
 * it, settings stored in settings.ini, error texts and describeError for several exception kinds,
 * atomic file writes on a full disk and through a symbolic link, and the removal of partial-write
 * files left by writers that have ended. Tests that change the app folder override call
 * AppPaths::reset() before they return.
 */
#include "common/AppPaths.h"
#include "common/AppSettings.h"
#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/MurmelaError.h"
#include "common/ProcessOwner.h"
#include "support/FullFileSystem.h"
#include "support/TestEnvironment.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <QTest>

using namespace murmela;

class SettingsAndPathsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // overrideAppFolder replaces the folder with a given path, or with none when given nullopt,
  // until reset() returns to the folder under XDG_DATA_HOME.
  void appFolderFollowsTheDataLocation() {
    // The test runner points XDG_DATA_HOME into the build tree.
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + "/murmela-app";
    QCOMPARE(*AppPaths::appFolder(), expected);
    QCOMPARE(*AppPaths::inAppFolder("logs/analysis.log"), expected + "/logs/analysis.log");
    AppPaths::overrideAppFolder(QStringLiteral("/tmp/elsewhere"));
    QCOMPARE(*AppPaths::appFolder(), QStringLiteral("/tmp/elsewhere"));
    AppPaths::overrideAppFolder(std::nullopt);
    QVERIFY(!AppPaths::inAppFolder("x").has_value());
    AppPaths::reset();
    QCOMPARE(*AppPaths::appFolder(), expected);
  }

  void settingsRoundTripAndClear() {
    test::TestEnvironment environment;
    // The first check needs a store without installID; after setValue, settings.ini must already
    // exist in the environment's folder with no explicit sync.
    AppSettings& settings = AppSettings::shared();
    QVERIFY(!settings.contains("installID"));
    settings.setValue("installID", "macos-ABC");
    settings.setValue("didTrackInstall", true);
    QCOMPARE(settings.value("installID").toString(), QStringLiteral("macos-ABC"));
    QVERIFY(QFile::exists(environment.path("settings.ini")));
    settings.remove("installID");
    QVERIFY(!settings.contains("installID"));
    settings.clearAll();
    QVERIFY(!settings.contains("didTrackInstall"));
  }

  // describeError reads what() as UTF-8, so "caf\xc3\xa9" compares equal to "café"; an
  // exception_ptr is rethrown to get its text, and one holding an int such as 42 gives "unknown
  // error".
  void errorTexts() {
    const CancellationError cancelled;
    QCOMPARE(cancelled.userFacingText(), QStringLiteral("[CancellationError] The operation was cancelled."));
    QCOMPARE(cancelled.domain(), QStringLiteral("MurmelaCore.CancellationError"));
    QCOMPARE(QByteArray(cancelled.what()), cancelled.userFacingText().toUtf8());
    QCOMPARE(describeError(cancelled), cancelled.description());
    QCOMPARE(describeError(std::runtime_error("caf\xc3\xa9 closed")), QStringLiteral("caf\u00e9 closed"));
    QCOMPARE(describeError(std::make_exception_ptr(std::runtime_error("x"))), QStringLiteral("x"));
    QCOMPARE(describeError(std::make_exception_ptr(42)), QStringLiteral("unknown error"));
  }

  // The first write succeeds. After fill(), a 16 KiB write throws FileError and must leave only
  // report.json, with no temporary file beside it, still holding "{}\n".
  void aFullFileSystemLeavesTheOldFile() {
    QTemporaryDir folder;
    test::FullFileSystem disk(folder.path());
    const QString path = folder.filePath("report.json");
    writeFileAtomically(path, "{}\n");
    disk.fill();
    QVERIFY_THROWS_EXCEPTION(FileError, writeFileAtomically(path, QByteArray(16 * 1024, 'x')));
    QCOMPARE(QDir(folder.path()).entryList({"*.json*"}, QDir::Files | QDir::Hidden), QStringList{"report.json"});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{}\n"));
  }

  // A write through a symbolic link replaces the file it leads to, not the link.
  void writesThroughALink() {
    QTemporaryDir folder;
    // The link's target is relative, so it resolves against the link's own folder to
    // synced/shares.json, which does not exist yet.
    QVERIFY(QDir(folder.path()).mkdir("synced") && QFile::link("synced/shares.json", folder.filePath("shares.json")));
    writeFileAtomically(folder.filePath("shares.json"), "{}\n");
    QVERIFY(QFileInfo(folder.filePath("shares.json")).isSymLink());
    QCOMPARE(readFileBytes(folder.filePath("synced/shares.json")), QByteArray("{}\n"));
  }

  // What a write killed before its rename leaves goes; a running writer's
  // stays, and so does one whose maker is in another pid namespace or on
  // another machine, which nothing here can see. No process has an id past
  // 2^22, the most Linux hands out.
  void partialFilesOfEndedWritersAreRemoved() {
    // 4194305 is 2^22 + 1, a pid no process can have, so a partial file named with it, or with
    // gone's tag, belongs to an ended writer and is removed. The files of this process, by pid or
    // by tag, the one tagged with another pid namespace, and b.json, which is no partial file,
    // stay.
    QTemporaryDir folder;
    ProcessOwner gone = ProcessOwner::current();
    gone.pid = 4194305;
    ProcessOwner elsewhere = gone;
    elsewhere.pidNamespace += QLatin1Char('1');
    // A partial file names its writer either by plain pid or by name tag; both forms are covered
    // for a running writer.
    const QString running = QString(".a.json.partial-%1-0000beef").arg(QCoreApplication::applicationPid());
    const QString runningTagged = QString(".a.json.partial-%1-0000beef").arg(ProcessOwner::current().nameTag());
    const QString foreign = QString(".c.json.partial-%1-0badf00d").arg(elsewhere.nameTag());
    for (const QString& name : {QString(".a.json.partial-4194305-0badf00d"), running, runningTagged, foreign,
                                QString(".d.json.partial-%1-0badf00d").arg(gone.nameTag()), QString("b.json")})
      QVERIFY(QFile(folder.filePath(name)).open(QIODevice::WriteOnly));
    removeAbandonedPartialWrites(folder.path());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{running, runningTagged, foreign, "b.json"}));
  }
};

MURMELA_TEST(SettingsAndPathsTest)
#include "SettingsAndPathsTest.moc"
