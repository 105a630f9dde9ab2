// The kit's selectable text: its lines where the painted text's stand, and
// readers given the text's own lines, not the drawn ones.
#include "kit/access/AccessibleEventRewriter.h"
#include "kit/access/PaintedAccessibleFactory.h"
#include "kit/controls/SelectableText.h"
#include "kit/text/TextLayout.h"
#include "support/TestRegistry.h"
#include "theme/FontRegistry.h"

#include <QAccessibleTextInterface>
#include <QScopeGuard>
#include <QTest>

using namespace murmela;

namespace {

const TextStyle kError{.typeface = Typeface::inter, .size = 10, .alignment = TextAlign::center};
const QString kLong = QStringLiteral(
    "Could not open Messages database: Not enough free space in /home/someone/.cache/murmela-app/database-copies: "
    "a private copy of the database needs 425 MB and 104 MB are free. Free some space there, or copy the database "
    "with its -wal file to a folder you can write and open that copy. The database is read from a private copy "
    "because its folder cannot be written (attempt to write a readonly database).");

// The text changes readers are told of: what each puts in.
QStringList told;
void record(QAccessibleEvent* event) {
  if (event->type() == QAccessible::TextUpdated)
    told.append(static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted());
  if (event->type() == QAccessible::TextInserted)
    told.append(static_cast<QAccessibleTextInsertEvent*>(event)->textInserted());
}

}  // namespace

class SelectableTextTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    FontRegistry::registerFonts();
    installPaintedAccessibility();
  }

  // Each drawn line's baseline is the painted text's, so the lines are as
  // far apart as the text they stand in for, and the last ends in its box.
  void linesStandWhereThePaintedLinesDo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QPointF>("topLeft");
    QTest::newRow("one line") << "The contacts could not be read." << 334.0 << 0 << QPointF(28, 268);
    QTest::newRow("eight lines") << kLong << 260.0 << 0 << QPointF(28, 268);
    QTest::newRow("cut to three") << kLong << 300.0 << 3 << QPointF(12, 40);
    QTest::newRow("between pixels") << kLong << 334.0 << 0 << QPointF(12.5, 40.375);
  }
  void linesStandWhereThePaintedLinesDo() {
    QFETCH(QString, text);
    QFETCH(qreal, width);
    QFETCH(int, maxLines);
    QFETCH(QPointF, topLeft);
    QWidget parent;
    SelectableText shown(kError.font(), Qt::black, QStringLiteral("Error"), &parent);
    const TextLayout layout = layoutText(text, kError, width, maxLines);
    const QRectF box = shown.place(layout, text, topLeft, width);
    QCOMPARE(box, QRectF(topLeft, QSizeF(width, layout.height())));
    const QList<SelectableText::DrawnLine> drawn = shown.drawnLines();
    QCOMPARE(drawn.size(), layout.lines.size());
    for (qsizetype i = 0; i < drawn.size(); ++i)
      QVERIFY2(qAbs(drawn[i].baseline - topLeft.y() - layout.lines[i].baseline) <= 1.0 / 32.0,
               qPrintable(QString::number(drawn[i].baseline - topLeft.y() - layout.lines[i].baseline)));
    QVERIFY(drawn.last().box.bottom() <= box.bottom() + 1.0 / 32.0);
    // Whole pixels around the box, and no more: it takes no clicks meant for what stands below.
    QCOMPARE(shown.geometry(), box.toAlignedRect());
  }

  // A reader asking for the line at the caret (what Orca says as the text
  // takes the keyboard) is given the text's own line, wherever the caret
  // stands in the drawing; the caret and a selection it makes are told and
  // taken in the whole text's characters.
  void readersGetTheTextsOwnLines_data() {
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("lines");  // empty: the kit's layout at 300 points
    QTest::addColumn<int>("caret");      // where the caret stands in the lines shown
    QTest::addColumn<int>("offset");     // where readers are told it stands
    QTest::addColumn<QString>("line");   // the line readers are given there
    QTest::newRow("a long error, in its third drawn line") << kLong << QString() << 118 << 116 << kLong;
    QTest::newRow("line breaks of its own") << "first line\nsecond line"
                                            << "first line\nsecond line" << 14 << 14 << "second line";
    const QString emoji = QStringLiteral("\U0001F33B Zoe\nnext");
    QTest::newRow("an emoji is one character") << emoji << emoji << 3 << 2 << QStringLiteral("\U0001F33B Zoe\n");
  }
  void readersGetTheTextsOwnLines() {
    QFETCH(QString, whole);
    QFETCH(QString, lines);
    QFETCH(int, caret);
    QFETCH(int, offset);
    QWidget parent;
    SelectableText shown(kError.font(), Qt::black, QStringLiteral("Error"), &parent);
    if (lines.isEmpty())
      shown.place(layoutText(whole, kError, 300.0), whole, QPointF(0, 0), 300.0);
    else
      shown.place(lines, whole, QPointF(0, 0), 300.0);
    QTextCursor cursor = shown.textCursor();
    cursor.setPosition(caret);
    shown.setTextCursor(cursor);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&shown);
    QAccessibleTextInterface* text = face->textInterface();
    QVERIFY(text && face->state().readOnly && face->state().multiLine);
    QCOMPARE(face->text(QAccessible::Value), whole);
    QCOMPARE(text->characterCount(), int(whole.toUcs4().size()));
    QCOMPARE(text->cursorPosition(), offset);
    int start = -1, end = -1;
    QTEST(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), "line");
    // The line a reader selects is the line copied.
    text->setSelection(0, start, end);
    QTEST(shown.copiedText(), "line");
  }

  // Qt tells a new text in the lines shown (what it removed, then what it
  // put in): readers are told one change of the whole text instead, and
  // nothing when the same text is set again.
  void changesAreToldInTheWholeText() {
    setAccessibleEventSink(record);
    const auto restore = qScopeGuard([] { setAccessibleEventSink(nullptr); });
    QWidget parent;
    SelectableText shown(kError.font(), Qt::black, QStringLiteral("Error"), &parent);
    QAccessible::queryAccessibleInterface(&shown);
    for (const QStringList& expected : {QStringList{kLong}, QStringList{}}) {
      const QString before = shown.toPlainText();
      shown.place(layoutText(kLong, kError, 300.0), kLong, QPointF(0, 0), 300.0);
      QAccessibleTextRemoveEvent removed(&shown, 0, before);
      QAccessibleTextInsertEvent inserted(&shown, 0, shown.toPlainText());
      told.clear();
      rewriteAccessibleEvent(&removed);
      rewriteAccessibleEvent(&inserted);
      QCOMPARE(told, expected);
    }
  }
};

MURMELA_TEST(SelectableTextTest)
#include "SelectableTextTest.moc"
