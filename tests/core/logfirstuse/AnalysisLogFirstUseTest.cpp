#include "common/AnalysisLogger.h"
#include "common/AppPaths.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace murmela;

// The process's one shared log, before and at its first use: its own
// executable, so that no other class made it first.
class AnalysisLogFirstUseTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Unused, it writes nothing: a sink made at start-up would already have
  // put its banner into the app folder.
  void unusedLogWritesNoBanner() {
    const std::optional<QString> folder = AppPaths::appFolder();
    QVERIFY(folder.has_value());
    QVERIFY(!QFileInfo::exists(*folder + "/logs/analysis.log"));
  }

  // Made here for the first time, it takes the folder just set and writes its banner first.
  void sharedSinkUsesTheAppFolder() {
    QTemporaryDir folder;
    AppPaths::overrideAppFolder(folder.filePath("murmela-app"));
    const auto reset = qScopeGuard([] { AppPaths::reset(); });
    const QString path = folder.filePath("murmela-app/logs/analysis.log");
    QVERIFY(!QFileInfo::exists(path));
    AnalysisLoggerSink& shared = AnalysisLogger::shared();
    QCOMPARE(*shared.logFileURL(), path);
    AnalysisLogger::log("through the shared sink");
    shared.waitForPendingWrites();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.first().startsWith("===== analysis session started "));
    QVERIFY(lines.last().endsWith("] through the shared sink"));
  }
};

MURMELA_TEST(AnalysisLogFirstUseTest)
#include "AnalysisLogFirstUseTest.moc"
