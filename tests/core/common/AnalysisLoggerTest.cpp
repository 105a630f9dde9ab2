/*
 * Tests AnalysisLoggerSink: a session banner and timestamped lines appended to a log file whose
 * folders it creates, an in-memory copy of the lines that can be cleared and joined, a memory-only
 * mode when the app folder is unset, an echo of each line to standard error, and no lost or
 * repeated lines when eight threads log at once. Writes to the file are asynchronous, so each
 * check that reads the file first calls waitForPendingWrites. A pipe-based capture of standard
 * error lets the echo be compared byte for byte with the stored lines.
 */
#include "common/AnalysisLogger.h"
#include "common/AppPaths.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

using namespace murmela;

namespace {

// Reads the whole file as UTF-8 and splits it into lines, dropping one trailing newline first so a
// file ending in "\n" yields no empty last element; a file that cannot be opened gives an empty
// list.
QStringList fileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.split(QLatin1Char('\n'));
}

// Sends the process's standard error into a pipe until finish(), which
// returns what was written meanwhile. Restores standard error when it goes.
class StandardErrorCapture {
 public:
  // If pipe() fails, both ends and saved_ stay -1 and active() reports false. stderr is flushed
  // before dup2 so bytes already buffered for the real stream do not land in the pipe. If dup or
  // dup2 fails, restore() puts back what was changed and leaves saved_ at -1.
  StandardErrorCapture() {
    if (::pipe(pipe_) != 0) return;
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(pipe_[1], STDERR_FILENO) < 0) restore();
  }
  // finish() may already have run restore(); closeFd setting each field to -1 makes the repeated
  // steps do nothing.
  ~StandardErrorCapture() {
    restore();
    closeFd(pipe_[0]);
  }
  bool active() const { return saved_ >= 0; }

  // Restoring first closes the pipe's last writing end, so read() returns 0 at the end of the data
  // instead of blocking. EINTR retries; any other error ends the loop with what was read so far.
  QByteArray finish() {
    restore();
    QByteArray out;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(pipe_[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      out.append(buffer, n);
    }
    return out;
  }

 private:
  // Closes the descriptor if it is open and marks it -1, so a second call on the same field does
  // nothing.
  static void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // Standard error back in place and the pipe's writing end closed, so that
  // reading stops at what was written.
  void restore() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      closeFd(saved_);
    }
    closeFd(pipe_[1]);
  }

  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

// Matches the prefix each stored line starts with: a UTC timestamp with four-digit year,
// milliseconds and a trailing Z inside brackets, then one space.
const QRegularExpression stamped(QStringLiteral(R"(^\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z\] )"));

}  // namespace

class AnalysisLoggerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The path runs through folders that do not exist yet, so the sink must create them. The first
  // sink writes a banner and two lines (3 in all), and the second sink, opened after the first is
  // destroyed, adds its banner and one line, giving 5.
  void bannerThenLinesInFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("nested/logs/analysis.log");
    {
      AnalysisLoggerSink sink(path, false);
      sink.log("first");
      sink.log("second");
      sink.waitForPendingWrites();
      const QStringList lines = fileLines(path);
      QCOMPARE(lines.size(), 3);
      QVERIFY(lines[0].startsWith("===== analysis session started "));
      QVERIFY(lines[0].endsWith("Z ====="));
      QVERIFY(stamped.match(lines[1]).hasMatch());
      QVERIFY(lines[1].endsWith("] first"));
      QVERIFY(lines[2].endsWith("] second"));
      // The banner is for the file only.
      QCOMPARE(sink.lines().size(), 2);
    }
    // A second process appends its own banner after what is there.
    AnalysisLoggerSink again(path, false);
    again.log("third");
    again.waitForPendingWrites();
    const QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[3].startsWith("===== analysis session started "));
    QVERIFY(lines[4].endsWith("] third"));
  }

  // With no file path the sink keeps lines in memory only. A message with an embedded newline
  // stays one entry, and joinedLines puts a single "\n" between entries, none after the last.
  void clearAndJoin() {
    AnalysisLoggerSink sink(std::nullopt, false);
    sink.log("before");
    sink.clearLines();
    QCOMPARE(sink.joinedLines(), QString());
    sink.log("one");
    sink.log("two\nlines");
    const QString joined = sink.joinedLines();
    const QStringList parts = sink.lines();
    QCOMPARE(parts.size(), 2);
    QVERIFY(parts[1].endsWith("] two\nlines"));
    QCOMPARE(joined, parts[0] + "\n" + parts[1]);
    QVERIFY(!joined.endsWith('\n'));
  }

  // Overriding the app folder with nullopt makes inAppFolder return nullopt, so the sink gets no
  // file; logging still keeps the line in memory. reset() brings back the default folder for the
  // tests that follow.
  void noFileWithoutDataLocation() {
    AppPaths::overrideAppFolder(std::nullopt);
    QVERIFY(!AppPaths::appFolder().has_value());
    AnalysisLoggerSink sink(AppPaths::inAppFolder("logs/analysis.log"), false);
    QVERIFY(!sink.logFileURL().has_value());
    sink.log("kept in memory");
    sink.waitForPendingWrites();
    QCOMPARE(sink.lines().size(), 1);
    AppPaths::reset();
  }

  // The capture starts before the sink is made with echo on (true), and finish() runs inside the
  // block while the sink is still alive. The é in the text checks that echo and file carry UTF-8.
  void echoesEachLineToStandardError() {
    QTemporaryDir dir;
    const QString path = dir.filePath("analysis.log");
    const QString multiLine = QStringLiteral("two\nlines, caf\u00e9");
    QStringList lines;
    QByteArray echoed;
    {
      StandardErrorCapture capture;
      QVERIFY(capture.active());
      AnalysisLoggerSink sink(path, true);
      sink.log("plain");
      sink.log(multiLine);
      sink.waitForPendingWrites();
      lines = sink.lines();
      echoed = capture.finish();
    }
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[1].endsWith("] " + multiLine));
    // One write per line: the line as stored, newline inside kept, then "\n".
    const QByteArray expected = (lines[0] + "\n" + lines[1] + "\n").toUtf8();
    QCOMPARE(echoed, expected);
    // The file holds the same bytes after its banner.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.startsWith("===== analysis session started "));
    QVERIFY(content.endsWith(expected));
    QCOMPARE(content.count('\n'), 1 + 3);  // the banner's, and the two lines' with the one inside
  }

  // A file already at the path is appended to: its first line survives and the new message ends
  // the file.
  void neverReplacesAnExistingLog() {
    QTemporaryDir dir;
    const QString path = dir.filePath("analysis.log");
    {
      QFile existing(path);
      QVERIFY(existing.open(QIODevice::WriteOnly));
      existing.write("old content\n");
    }
    AnalysisLoggerSink sink(path, false);
    sink.log("new");
    sink.waitForPendingWrites();
    const QStringList lines = fileLines(path);
    QCOMPARE(lines.first(), QStringLiteral("old content"));
    QVERIFY(lines.last().endsWith("] new"));
  }

  // Eight threads log 1000 distinct messages each (t0-0 to t7-999) at once. The in-memory list and
  // the file must each hold 8000 message lines with 8000 distinct texts, so none is lost, split or
  // written twice.
  void manyThreadsLoseNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("analysis.log");
    AnalysisLoggerSink sink(path, false);
    constexpr int kThreads = 8;
    constexpr int kLines = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&sink, t] {
        for (int i = 0; i < kLines; ++i) sink.log(QStringLiteral("t%1-%2").arg(t).arg(i));
      });
    for (std::thread& thread : threads) thread.join();
    sink.waitForPendingWrites();

    // Keeps the text after the first "] " of each line that starts with '[', which also skips the
    // file's banner.
    const auto messages = [](const QStringList& lines) {
      QStringList out;
      for (const QString& line : lines) {
        const qsizetype at = line.indexOf("] ");
        if (line.startsWith('[') && at > 0) out.append(line.mid(at + 2));
      }
      return out;
    };
    for (const QStringList& lines : {sink.lines(), fileLines(path)}) {
      const QStringList found = messages(lines);
      QCOMPARE(found.size(), kThreads * kLines);
      QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), kThreads * kLines);
    }
    // The banner still comes first, so no message line was written ahead of it.
    QVERIFY(fileLines(path).first().startsWith("====="));
  }
};

MURMELA_TEST(AnalysisLoggerTest)
#include "AnalysisLoggerTest.moc"
