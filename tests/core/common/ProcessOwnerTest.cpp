#include "common/ProcessOwner.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace murmela;

class ProcessOwnerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The copies', the downloads' and the guard's tests judge owners of other
  // machines, boots and namespaces; what only a start time tells is here.
  void aLaterProcessWithTheIdIsAnother() {
    ProcessOwner owner = ProcessOwner::current();
    if (owner.startTicks == 0) QSKIP("no process start times here");
    QCOMPARE(int(owner.liveness()), int(ProcessOwner::Liveness::running));
    owner.startTicks += 1;
    QCOMPARE(int(owner.liveness()), int(ProcessOwner::Liveness::ended));
  }

  void nameTagsReadBackAndRefuseOtherForms() {
    const ProcessOwner& here = ProcessOwner::current();
    const QString tag = here.nameTag();
    for (const QChar c : {QLatin1Char('-'), QLatin1Char('/'), QLatin1Char(' ')}) QVERIFY(!tag.contains(c));
    const std::optional<ProcessOwner> read = ProcessOwner::fromNameTag(tag);
    QVERIFY(read.has_value());
    ProcessOwner expected = here;
    expected.startTicks = 0;  // a tag does not keep it
    QCOMPARE(*read, expected);
    QCOMPARE(int(read->liveness()), int(ProcessOwner::Liveness::running));
    for (const char* other : {"1234", "12.34", "x.1.ab.0123456789abcdef", "1.2.ab.0123", "1.2.AB.0123456789abcdef",
                              "1.2.ab.0123456789abcdef.9"})
      QVERIFY2(!ProcessOwner::fromNameTag(QString::fromLatin1(other)), other);
  }

};

MURMELA_TEST(ProcessOwnerTest)
#include "ProcessOwnerTest.moc"
