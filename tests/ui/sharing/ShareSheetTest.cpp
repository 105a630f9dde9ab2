/*
 * Drives the share sheet through mouse clicks, keys and a wheel event, against a scripted HTTP
 * server in place of the share service, a fake desktop that records opened URLs and copied texts,
 * and held toasts. Before each test, init clears the app folder, makes a fresh server whose
 * register and shares paths answer by default, a new link cache store and a Deck with its host
 * shown at 390 by 780. open() builds a sheet over that host, with its client, clock and callbacks
 * all wired to the server, store and deck. Tests then read the sheet's state, its computed layout
 * and its reader's announcement, and what the deck, toasts and server recorded.
 */
#include "ShareFakes.h"
#include "common/AppPaths.h"
#include "common/FileSystem.h"
#include "kit/motion/Motion.h"
#include "sharelinks/ShareContentHash.h"
#include "sharelinks/ShareLinkCacheStore.h"
#include "sheets/share/GenerateLinkRow.h"
#include "sheets/share/ShareSheetView.h"
#include "support/FullFileSystem.h"
#include "support/NetworkTestSupport.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QWheelEvent>
#include <QWidget>

using namespace murmela;
using namespace murmela::test;
using namespace std::chrono_literals;

// QTest::addColumn and QFETCH can carry these types as data columns only once they are declared as
// metatypes.
Q_DECLARE_METATYPE(murmela::ShareDestination)
Q_DECLARE_METATYPE(murmela::ShareMode)
Q_DECLARE_METATYPE(murmela::SheetTarget)

namespace {

// Both the default answer for link requests and the path the tests count requests on.
const QByteArray kShares = "/v1/shares";
// The URL the scripted answer hands back; the link page is expected to show it as
// "murmela.test/s/s1", without scheme or trailing slash.
const QString kLink = QStringLiteral("https://murmela.test/s/s1/");
// Far enough ahead that the cache keeps the link; the page counts days from the sheet's own clock.
const Date kExpiry = Date::fromQDateTime(QDateTime(QDate(2099, 6, 1), QTime(12, 0), QTimeZone::utc()));
// Expected for a 429 whose body carries a limit of 20; the body's own "slow down" is not part of
// it.
const QString kRateLimited =
    QStringLiteral("You've created a lot of shares today. Try again tomorrow. Daily limit: 20.");

// The report every sheet is opened on: its 5 messages and the name Sam come back in the
// URL-encoded deck text and in the "YOU AND SAM" subtitle.
WrappedReport sam() {
  WrappedReport report;
  report.participantNames = {QStringLiteral("You"), QStringLiteral("Sam")};
  report.totalMessages = 5;
  return report;
}

// A 201 whose content hash is computed from the same report the sheet shares and whose expiry
// matches kExpiry.
ScriptedResponse linkAnswer() {
  return ScriptedResponse::json(201, QStringLiteral(R"({"share_id":"s1","share_url":"%1","content_hash":"%2",)"
                                                    R"("expires_at":"2099-06-01T12:00:00Z"})")
                                         .arg(kLink, shareContentHash(sam()))
                                         .toUtf8());
}

// One call of the sheet's select callback; the defaulted == lets QCOMPARE check whole lists of
// them.
struct Selection {
  ShareDestination destination;
  ShareMode mode;
  friend bool operator==(const Selection&, const Selection&) = default;
};

}  // namespace

class ShareSheetTest : public QObject {
  Q_OBJECT

  // One deck's worth of surroundings for a sheet: the host it covers, the
  // toasts, the desktop, and what the sheet handed back.
  struct Deck {
    // Passed to each sheet open() makes; open() returns a raw pointer and no test deletes a sheet
    // itself.
    QWidget host;
    std::unique_ptr<ToastManager> toasts = heldToasts();
    FakeDesktop desktop;
    int dismissals = 0;
    QList<Selection> selections;
    // 29 days and 23 hours before kExpiry, at which the link page is expected to read "Link
    // expires in 29 days"; a test moves it later.
    Date now = kExpiry.addingSeconds(-(29 * 24 + 23) * 3600.0);
  };

  // Lives for the whole case; the server, store and deck below are remade for each test.
  std::unique_ptr<TestEnvironment> environment_;
  std::unique_ptr<ScriptedHttpServer> server_;
  std::unique_ptr<ShareLinkCacheStore> store_;
  std::unique_ptr<Deck> deck_;
  std::optional<Motion::OffScope> still_;

  // slideIndex defaults to 3. The client factory builds a new client on each call, pointed at
  // whichever server and store the test has now, with a 1 ms retry delay so retried requests do
  // not slow a test. The clock and both callbacks capture the deck by reference, so setting
  // deck_->now changes what an open sheet reads, and the deck must outlive every sheet made on it.
  ShareSheetView* open(int slideIndex = 3) {
    Deck& deck = *deck_;
    ShareSheetEnvironment environment;
    environment.makeClient = [this] {
      ShareLinkClient client(server_->baseUrl(), QStringLiteral("1.0"), *store_);
      client.setNetworkRetryDelay(1ms);
      return client;
    };
    environment.services = deck.desktop.services();
    environment.now = [&deck] { return deck.now; };
    return new ShareSheetView(
        SlideShareContext{sam(), slideIndex, QStringLiteral("+15550001111")}, *deck.toasts,
        [&deck] { ++deck.dismissals; },
        [&deck](ShareDestination destination, ShareMode mode) {
          deck.selections.append({destination, mode});
        },
        &deck.host, environment);
  }

  // Clicks the centre of the target's rectangle in the sheet's current layout. On a missing
  // target, QVERIFY2 records the failure and returns from this helper, not from the calling test.
  static void click(ShareSheetView* sheet, const SheetTarget& target) {
    const std::optional<QRectF> rect = sheet->sheetLayout().rectOf(target);
    QVERIFY2(rect, "the target is not on the sheet");
    QTest::mouseClick(sheet, Qt::LeftButton, {}, rect->center().toPoint());
  }
  // Going by the data rows: tile 0 is Stories, 1 Messages, 2 X.
  static void tapTile(ShareSheetView* sheet, int index) { click(sheet, SheetTarget{SheetElement::tile, index}); }
  // Polls until the sheet is no longer making a link, within QTRY_VERIFY's default timeout.
  static void waitForAnswer(ShareSheetView* sheet) { QTRY_VERIFY(!sheet->state().isGeneratingLink); }

 private Q_SLOTS:
  void initTestCase() {
    prepareNetworkTests();
    environment_ = std::make_unique<TestEnvironment>();
    still_.emplace();
  }
  // Drops still_ before the environment, the reverse of the order initTestCase made them.
  void cleanupTestCase() {
    still_.reset();
    environment_.reset();
  }
  // Removing the app folder keeps what an earlier test left there out of this one.
  void init() {
    FileSystem::removeQuietly(*AppPaths::appFolder());
    server_ = std::make_unique<ScriptedHttpServer>();
    server_->setDefault("/v1/register", ScriptedResponse::json(200, R"({"auth_token":"token"})"));
    server_->setDefault(kShares, linkAnswer());
    store_ = std::make_unique<ShareLinkCacheStore>();
    deck_ = std::make_unique<Deck>();
    deck_->host.resize(390, 780);
    deck_->host.show();
  }
  // The deck goes before the server, taking the host the sheets were made over.
  void cleanup() {
    deck_.reset();
    server_.reset();
  }

  // A sheet opens on the whole deck; switching to one slide changes subtitle and note and drops
  // "Generate link", and neither opening nor switching sends a request.
  void opensOnTheWholeDeck() {
    ShareSheetView* sheet = open();
    const ShareSheetLayout first = sheet->sheetLayout();
    QCOMPARE(sheet->state().mode, ShareMode::slideshow);
    QCOMPARE(first.options->subtitle.shownText(), QStringLiteral("YOU AND SAM"));
    QVERIFY(!first.rectOf({SheetElement::copy}));  // the rows each mode does show are clicked in tilesAndRows
    QCOMPARE(first.options->note.shownText(), QStringLiteral(" "));

    click(sheet, {SheetElement::modeThisSlide});
    const ShareSheetLayout single = sheet->sheetLayout();
    QCOMPARE(single.options->subtitle.shownText(), QStringLiteral("THE 9PM SPIKE"));
    QVERIFY(!single.rectOf({SheetElement::generateLink}));
    QCOMPARE(single.options->note.shownText(), QStringLiteral("Image will be copied to clipboard for social"));
    // The blank note keeps the line's height, and the card stays on the bottom inset.
    QCOMPARE(single.options->note.height(), first.options->note.height());
    // The host is 780 high; the card is expected to end 12 above its bottom.
    QCOMPARE(single.card.bottom(), 780.0 - 12.0);
    QCOMPARE(server_->requestCount(), 0);
  }

  // An arrow chooses the page tab it reaches; readers hear the tab by the
  // focus, then once what it offers.
  void arrowsChooseThePageTab() {
    // With the slideshow tab focused, Left moves to the one-slide tab, and the reader names what
    // that mode offers.
    ShareSheetView* sheet = open();
    QVERIFY(sheet->buttonHost().focusButton(ShareSheetView::idOf({SheetElement::modeSlideshow})));
    QTest::keyClick(sheet, Qt::Key_Left);
    QCOMPARE(sheet->state().mode, ShareMode::thisSlide);
    QCOMPARE(sheet->reader().announcement(), "STORIES, MESSAGES, X, TIKTOK, Download as image, Copy image");
  }

  // An empty "opened" means the sheet hands the choice to the deck through its select callback;
  // otherwise the sheet makes a link, opens that URL, shows the toast and dismisses itself.
  void tilesAndRows_data() {
    QTest::addColumn<ShareMode>("mode");
    QTest::addColumn<SheetTarget>("target");
    QTest::addColumn<ShareDestination>("destination");
    QTest::addColumn<QByteArray>("opened");  // the hand-off after a link; none: the deck's to do
    QTest::addColumn<QString>("toast");
    const SheetTarget messages{SheetElement::tile, 1};
    // The URL-encoded message, ending in kLink, that Messages and X are expected to open with.
    const QByteArray deckText =
        "I%20wrapped-up%20my%205-message%20chat%20with%20Sam%20via%20murmela.app.%20" + kLink.toUtf8();
    // Only Messages and X make a link, and only for the whole deck.
    QTest::newRow("one slide, Messages") << ShareMode::thisSlide << messages << ShareDestination::iMessage
                                         << QByteArray() << "";
    QTest::newRow("whole deck, Stories") << ShareMode::slideshow << SheetTarget{SheetElement::tile, 0}
                                         << ShareDestination::instagram << QByteArray() << "";
    QTest::newRow("whole deck, Messages")
        << ShareMode::slideshow << messages << ShareDestination::iMessage << QByteArray("sms:?body=" + deckText)
        << "Image copied. Paste into the message (Ctrl+V).";
    QTest::newRow("whole deck, X") << ShareMode::slideshow << SheetTarget{SheetElement::tile, 2}
                                   << ShareDestination::twitter
                                   << QByteArray("https://x.com/intent/tweet?text=" + deckText)
                                   << "Image copied. Paste into your post (Ctrl+V).";
    QTest::newRow("whole deck, download") << ShareMode::slideshow << SheetTarget{SheetElement::download}
                                          << ShareDestination::downloadImage << QByteArray() << "";
    QTest::newRow("one slide, copy") << ShareMode::thisSlide << SheetTarget{SheetElement::copy}
                                     << ShareDestination::copyImage << QByteArray() << "";
  }
  void tilesAndRows() {
    QFETCH(ShareMode, mode);
    QFETCH(SheetTarget, target);
    QFETCH(ShareDestination, destination);
    QFETCH(QByteArray, opened);
    QFETCH(QString, toast);
    // Which of the two paths a row takes follows from whether the sheet should open anything.
    const bool bySheet = !opened.isEmpty();
    ShareSheetView* sheet = open();
    if (mode == ShareMode::thisSlide) click(sheet, {SheetElement::modeThisSlide});
    click(sheet, target);
    if (bySheet) {
      // The toast is up at once, before the link request has been answered.
      QCOMPARE(deck_->toasts->current(), QStringLiteral("Generating link..."));
      waitForAnswer(sheet);
    }
    const QList<Selection> toTheDeck = bySheet ? QList<Selection>() : QList<Selection>{{destination, mode}};
    QCOMPARE(deck_->selections, toTheDeck);
    QCOMPARE(server_->requests(kShares).size(), bySheet ? 1 : 0);
    QCOMPARE(deck_->desktop.opened.size(), bySheet ? 1 : 0);
    if (bySheet) QCOMPARE(deck_->desktop.opened.first().toEncoded(), opened);
    QCOMPARE(deck_->toasts->current().value_or(QString()), toast);
    // Only a share the sheet carried out itself closes it from here.
    QCOMPARE(deck_->dismissals, bySheet ? 1 : 0);
  }

  // The 300 ms delay keeps the first request open while more taps arrive: only Messages' link goes
  // out, one sms: URL opens, nothing reaches the deck, even from Stories, and the sheet closes
  // once.
  void aSecondTapWhileALinkIsMadeDoesNothing() {
    server_->setDefault(kShares, linkAnswer().withDelay(300));
    ShareSheetView* sheet = open();
    tapTile(sheet, 1);
    tapTile(sheet, 1);
    tapTile(sheet, 2);
    click(sheet, {SheetElement::generateLink});
    tapTile(sheet, 0);  // Stories waits too
    waitForAnswer(sheet);
    QCOMPARE(server_->requests(kShares).size(), 1);
    QCOMPARE(deck_->desktop.opened.size(), 1);
    QVERIFY(deck_->desktop.opened.first().toString().startsWith(QStringLiteral("sms:")));
    QVERIFY(deck_->selections.isEmpty());
    QCOMPARE(deck_->dismissals, 1);
  }

  // A 429 shows the same message as a toast, in the sheet's state and under "Generate link", and
  // the sheet stays open with nothing opened.
  void aRateLimitIsToldTwiceAndTheSheetStays() {
    server_->setDefault(kShares, ScriptedResponse::json(429, R"({"detail":{"message":"slow down","limit":20}})"));
    ShareSheetView* sheet = open();
    tapTile(sheet, 1);
    waitForAnswer(sheet);
    QCOMPARE(deck_->toasts->current(), kRateLimited);
    QCOMPARE(sheet->state().generationError, kRateLimited);
    QCOMPARE(sheet->sheetLayout().options->generateLink->error->shownText().simplified(), kRateLimited);
    QCOMPARE(deck_->dismissals, 0);
    QVERIFY(deck_->desktop.opened.isEmpty());

    // "Generate link" fails the same way: the message under it is said too.
    click(sheet, {SheetElement::generateLink});
    waitForAnswer(sheet);
    QCOMPARE(sheet->reader().announcement(), kRateLimited);

    // Trying again clears the old message before the new request starts.
    server_->setDefault(kShares, linkAnswer().withDelay(200));
    click(sheet, {SheetElement::generateLink});
    QVERIFY(sheet->state().isGeneratingLink);
    QCOMPARE(sheet->state().generationError, std::nullopt);
    waitForAnswer(sheet);
  }

  // A proxy's whole error page stays inside the window: the card keeps to
  // it and the failure, whole, scrolls in its box.
  void aLongFailureStaysInTheWindow() {
    // 80 copies of a 46-byte sentence plus 13 bytes of tags: a 3,693-byte body sent with status
    // 403.
    const QByteArray page =
        "<html>" + QByteArray("the proxy could not reach the upstream server ").repeated(80) + "</html>";
    server_->setDefault(kShares, ScriptedResponse::json(403, page));
    ShareSheetView* sheet = open();
    click(sheet, {SheetElement::generateLink});
    waitForAnswer(sheet);
    const ShareSheetLayout layout = sheet->sheetLayout();
    const GenerateLinkRow::Layout& row = *layout.options->generateLink;
    QVERIFY(layout.bounds.contains(layout.card) && layout.card.contains(row.errorBox) && row.errorScrollRange > 0.0);
    QCOMPARE(row.error->shownText().simplified(), sheet->state().generationError->simplified());
    QTest::keyClick(sheet, Qt::Key_PageDown);
    // A Page Down scrolls the error by the box's height, or only as far as is left when less
    // remains.
    const qreal step = std::min(row.errorBox.height(), row.errorScrollRange);  // a page, or to the end
    QCOMPARE(sheet->sheetLayout().options->generateLink->errorOrigin.y(), row.errorOrigin.y() - step);
  }

  // A link the data folder has no room to record is revoked at once, and the sheet says that no
  // link was kept and why (or, where the revoke fails too, that the link stays live).
  void aLinkThatCannotBeRecordedIsNotHandedOut() {
    // With the data folder full, each click makes a link the sheet cannot record; the revoke
    // answers 200 the first time and 503 the second, and the message's opening follows which.
    const QString folder = *AppPaths::appFolder();
    QVERIFY(QDir().mkpath(folder));
    FullFileSystem disk(folder);
    disk.fill();
    ShareSheetView* sheet = open();
    for (const int revokeStatus : {200, 503}) {
      server_->setDefault("/v1/shares/s1/revoke", ScriptedResponse::json(revokeStatus, R"({"ok":true})"));
      click(sheet, {SheetElement::generateLink});
      waitForAnswer(sheet);
      const QString said = sheet->state().generationError.value_or(QString());
      QVERIFY2(said.startsWith(revokeStatus == 200 ? "No link was kept: " : "A link was made but"), qPrintable(said));
      // The no-space wording is checked only while the full disk is mounted.
      QVERIFY2(!disk.mounted() || said.contains(" No space left in " + folder + ". Free some"), qPrintable(said));
    }
    QCOMPARE(server_->requests("/v1/shares/s1/revoke").size(), 2);
  }

  // A generated link shows its page, copies, and on a second request after Back is served from the
  // local cache, with only one link request sent.
  void theLinkPageAndTheCache() {
    ShareSheetView* sheet = open();
    click(sheet, {SheetElement::generateLink});
    QVERIFY(!deck_->toasts->current());  // "Generate link" shows no toast
    QTRY_VERIFY(sheet->state().generatedLink);
    // A click asked for it: no ring shows on the new page.
    QVERIFY(!sheet->buttonHost().showsFocus(ShareSheetView::idOf({SheetElement::copyLink})));
    ShareSheetLayout page = sheet->sheetLayout();
    QCOMPARE(page.linkPage->status.shownText(), QStringLiteral("ANYONE WITH THIS LINK CAN VIEW"));
    QCOMPARE(page.linkPage->link.shownText(), QStringLiteral("murmela.test/s/s1"));
    QCOMPARE(page.linkPage->subtitle.shownText(), QString::fromUtf8("YOU AND SAM · 14 SLIDES"));
    QCOMPARE(page.linkPage->expiry.shownText(), QStringLiteral("Link expires in 29 days"));
    // Three hours before expiry; the layout is read again, so the page takes the new time without
    // a new request.
    deck_->now = kExpiry.addingSeconds(-3 * 3600.0);
    QCOMPARE(sheet->sheetLayout().linkPage->expiry.shownText(), QStringLiteral("Link expires in 1 days"));

    click(sheet, {SheetElement::copyLink});
    QCOMPARE(deck_->desktop.copiedTexts, QStringList{kLink});
    QCOMPARE(sheet->reader().announcement(), QStringLiteral("Link copied"));

    click(sheet, {SheetElement::back});
    QVERIFY(!sheet->state().generatedLink);
    QCOMPARE(sheet->state().mode, ShareMode::slideshow);
    click(sheet, {SheetElement::generateLink});
    QTRY_VERIFY(sheet->state().generatedLink);
    QVERIFY(sheet->state().generatedLink->fromLocalCache);
    QCOMPARE(sheet->sheetLayout().linkPage->status.shownText().simplified(),
             QString::fromUtf8("YOU ALREADY SHARED THIS MURMELA — HERE'S THE LINK."));
    QCOMPARE(sheet->reader().announcement(),
             QString::fromUtf8("You already shared this Murmela — here's the link. murmela.test/s/s1. "
                               "Link expires in 1 days"));
    QCOMPARE(server_->requests(kShares).size(), 1);
    QCOMPARE(deck_->dismissals, 0);
  }

  // With "opens" false the fake desktop cannot open URLs, and the link is expected to be copied
  // instead while the attempt to open kLink is still recorded.
  void theShareMenu_data() {
    QTest::addColumn<SheetTarget>("item");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QByteArray>("opened");
    QTest::addColumn<QStringList>("copied");
    QTest::newRow("copy link") << SheetTarget{SheetElement::menuCopyLink} << true << QByteArray() << QStringList{kLink};
    QTest::newRow("open in browser") << SheetTarget{SheetElement::menuOpenInBrowser} << true << kLink.toUtf8()
                                     << QStringList();
    QTest::newRow("nothing opens it: copied instead")
        << SheetTarget{SheetElement::menuOpenInBrowser} << false << kLink.toUtf8() << QStringList{kLink};
    QTest::newRow("email") << SheetTarget{SheetElement::menuEmailLink} << true
                           << QByteArray("mailto:?body=" + kLink.toUtf8()) << QStringList();
  }
  void theShareMenu() {
    QFETCH(SheetTarget, item);
    QFETCH(bool, opens);
    QFETCH(QByteArray, opened);
    QFETCH(QStringList, copied);
    ShareSheetView* sheet = open();
    click(sheet, {SheetElement::generateLink});
    QTRY_VERIFY(sheet->state().generatedLink);
    click(sheet, {SheetElement::shareLink});
    QVERIFY(sheet->state().shareMenuOpen);
    // Only the menu answers now; a click beside it just closes it.
    QCOMPARE(sheet->sheetLayout().hitTest(sheet->sheetLayout().linkPage->copyLink.frame.center()), std::nullopt);
    deck_->desktop.opensUrls = opens;
    click(sheet, item);
    QVERIFY(!sheet->state().shareMenuOpen);
    QCOMPARE(deck_->desktop.copiedTexts, copied);
    if (!opened.isEmpty()) QCOMPARE(deck_->desktop.opened.last().toEncoded(), opened);
  }

  // Points 2 pixels inside the footer and subtitle are on the card and keep the sheet; (195, 40),
  // mid-width of the 390-wide host near its top, is backdrop and dismisses, as Escape does.
  void theBackdropClosesTheCardDoesNot() {
    ShareSheetView* sheet = open();
    const ShareSheetLayout layout = sheet->sheetLayout();
    QTest::mouseClick(sheet, Qt::LeftButton, {}, layout.options->footerOrigin.toPoint() + QPoint(2, 2));
    QTest::mouseClick(sheet, Qt::LeftButton, {}, layout.options->subtitleOrigin.toPoint() + QPoint(2, 2));
    QCOMPARE(deck_->dismissals, 0);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(195, 40));
    QCOMPARE(deck_->dismissals, 1);
    QTest::keyClick(sheet, Qt::Key_Escape);
    QCOMPARE(deck_->dismissals, 2);
  }

  // Only the chevrons move the focused social tile: tapping a tile and a sideways wheel step over
  // the row leave it at 2.
  void chevronsKeepTheirOwnFocus() {
    ShareSheetView* sheet = open();
    click(sheet, {SheetElement::modeThisSlide});
    click(sheet, {SheetElement::chevronRight});
    QCOMPARE(sheet->state().focusedSocial, 2);
    tapTile(sheet, 0);
    const QPointF row = sheet->sheetLayout().options->social.frame.center();
    QWheelEvent wheel(row, sheet->mapToGlobal(row), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(sheet, &wheel);
    QCOMPARE(sheet->state().focusedSocial, 2);
    click(sheet, {SheetElement::chevronRight});
    QCOMPARE(sheet->state().focusedSocial, 3);
    click(sheet, {SheetElement::chevronLeft});
    QCOMPARE(sheet->state().focusedSocial, 1);
  }

  // A sheet closed while its delayed link request is pending still gets its share opened, but
  // neither dismisses the deck nor disturbs a second sheet opened meanwhile; the QPointer turns
  // null once the first sheet is deleted.
  void aLateLinkLeavesANewerSheetAlone() {
    server_->setDefault(kShares, linkAnswer().withDelay(300));
    QPointer<ShareSheetView> first = open();
    tapTile(first, 1);
    first->closeAnimated();  // closed by the user while the link is being made
    QTRY_VERIFY(!first);
    ShareSheetView* second = open();
    QTRY_COMPARE(deck_->desktop.opened.size(), 1);  // the share the first sheet asked for still happens
    QCOMPARE(deck_->dismissals, 0);
    QVERIFY(!second->isClosing() && second->isVisible());
    QVERIFY(!second->state().isGeneratingLink);
  }
};

MURMELA_TEST(ShareSheetTest)
#include "ShareSheetTest.moc"
