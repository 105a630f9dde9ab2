// The hybrid setup, processing and contact picker screens and their sheets,
// each in the states it shows, built on a real coordinator over stand-ins.
#include "GalleryRegistry.h"

#include "app/AppCoordinator.h"
#include "common/MurmelaError.h"
#include "kit/controls/PlainTextField.h"
#include "kit/controls/SelectableText.h"
#include "privacy/PrivacyFilterSetupState.h"
#include "screens/hybridsetup/HybridPrivacySetupView.h"
#include "screens/hybridsetup/PrivacySetupStatus.h"
#include "screens/picker/ContactListView.h"
#include "screens/picker/ContactPickerView.h"
#include "screens/processing/ProcessingView.h"
#include "sheets/ConfirmContactNameSheet.h"
#include "sheets/HybridSetupErrorSheet.h"
#include "shell/ScreenHosts.h"
#include "testing/HeldHostedRun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QWheelEvent>

#include <chrono>

namespace murmela::gallery {
namespace {

using State = PrivacyFilterSubStep::State;
using Kind = PrivacyFilterPhase::Kind;

// Every setup, processing and picker picture is drawn at this logical size; the two sheets instead
// take their own fixed width and the height their layout asks for.
constexpr QSizeF kScreen{390.0, 780.0};
// Each picture is added with this list of scales unchanged, so every scale listed applies to every
// picture on the page.
const QList<qreal> kScales{3.0, 1.0};
// Bounds both waits, holdRun's polling and settle's waitForBackgroundWork; a worker that never
// reaches the wanted state leaves the picture drawn in whatever state it had after this long,
// instead of blocking the gallery.
constexpr std::chrono::milliseconds kWorkerWait{5000};

// ---- Stand-ins for the coordinator's neighbours ------------------------------

class LoadError : public MurmelaError {
 public:
  // Thrown by Reader when a failure message is set, so the coordinator's contact load sees an
  // error carrying exactly that text as its description.
  explicit LoadError(QString description) : description_(std::move(description)) {}
  QString typeName() const override { return QStringLiteral("WrappedDataError"); }
  QString description() const override { return description_; }
  int code() const override { return 2; }

 private:
  QString description_;
};

// One conversation partner: loadContacts turns it into a ContactSummary for the reader and, where
// a name is given, into a contact card for the store as well.
struct GalleryContact {
  QString handle;
  QString name;  // empty: no contact card
  qint64 messages;
  // Converted with Date::fromUnix for the summary's first and last dates.
  double first;  // Unix seconds
  double last;
};

// Every reading reads the one list (or fails as set).
class Reader : public ConversationReader,
               public ConversationReading,
               public std::enable_shared_from_this<Reader> {
 public:
  // Filled by World::loadContacts; any reading started later returns this same list.
  QList<ContactSummary> summaries;
  std::optional<QString> failure;
  // Hands out the reader itself as the reading session, so all readings share one list and one
  // failure setting. This needs the reader to be owned by a shared_ptr, as World's reader_ is. The
  // const_pointer_cast is there because this method is const while the session it returns is not.
  std::shared_ptr<ConversationReading> beginReading() const override {
    return std::const_pointer_cast<Reader>(shared_from_this());
  }
  // Messages and attachments stay empty and zero; these pictures only need the summaries.
  MessageList fetchMessages(const QString&) override { return {}; }
  qint64 countAttachments(const QString&) override { return 0; }
  QList<ContactSummary> fetchContactSummaries() override {
    // A set failure makes every fetch throw until it is cleared, even when summaries were appended
    // too.
    if (failure) throw LoadError(*failure);
    return summaries;
  }
};

// Enumerates its cards in the order they were appended; access is reported as authorized both
// before and after a request, so no permission state appears in the pictures.
class Store : public ContactStore {
 public:
  QList<StoreContact> contacts;
  ContactAccessStatus authorizationStatus() const override { return ContactAccessStatus::authorized(); }
  ContactAccessStatus requestAccess() override { return ContactAccessStatus::authorized(); }
  void enumerateContacts(const std::function<void(const StoreContact&)>& visit) const override {
    for (const StoreContact& contact : contacts) visit(contact);
  }
};

// Accepts every analytics event and drops it.
class SilentAnalytics : public AnalyticsEvents {
 public:
  void appInstalledIfNeeded(std::stop_token) override {}
  void modeChosen(IntelligenceChoice, std::stop_token) override {}
  void murmelaCreated(HostedAnalysisWorkflow, const WrappedReport&, double, std::stop_token) override {}
};

// Never ready and never starts anything, so the setup screen's look comes only from the snapshot
// given to PrivacySetupStatus in paintSetup.
class IdleSetup : public PrivacySetupDriver {
 public:
  bool isReady() const override { return false; }
  void start(Completion) override {}
  void resetState() override {}
};

// One coordinator in a chosen state, for one picture.
class World {
 public:
  // All services are filled before the coordinator is built, since they are moved into it and not
  // set afterwards.
  World() {
    CoordinatorServices services;
    services.launchArguments = {QStringLiteral("gallery")};
    services.reader = reader_;
    // The probe always returns the same snapshot with contact access authorized.
    services.probePermissions = [] { return PermissionSnapshot{true, ContactAccessStatus::authorized()}; };
    // The resolver shares store_, so cards appended by loadContacts after construction are still
    // seen by it.
    services.contactResolver = std::make_shared<ContactResolver>(store_);
    // The local pipeline returns an empty report at once; runs that a picture holds or fails go
    // through hosted_ instead.
    services.pipeline = [](const ImportedChat&, const WrappedAnalysisPipeline::ProgressCallback&, std::stop_token,
                           WrappedAnalysisPipeline::Options) { return WrappedReport{}; };
    // Runs started by the coordinator reach hosted_, which is how holdAt and failWith steer them.
    services.hostedAnalysis = hosted_.analysis();
    services.analytics = std::make_shared<SilentAnalytics>();
    services.privacySetup = std::make_shared<IdleSetup>();
    // Hybrid capability is always reported as available, so the hybrid paths can be pictured.
    services.detectHybridCapability = [] { return HybridPrivacyCapability::available(QStringLiteral("0.1.1")); };
    services.revokeShareLink = [](const QString&, std::stop_token) {};
    services.activeShares = [] { return QList<ShareCacheEntry>{}; };
    services.copyToClipboard = [](const QString&) {};
    // A fixed clock, so any text derived from the current time comes out the same on every render.
    services.now = [] { return Date::fromUnix(1767225600.0); };
    coordinator_ = std::make_unique<AppCoordinator>(std::move(services));
  }
  ~World() { coordinator_->shutdown(); }

  AppCoordinator& coordinator() { return *coordinator_; }

  void loadContacts(const QList<GalleryContact>& contacts, std::optional<QString> failure = {}) {
    for (const GalleryContact& contact : contacts) {
      // The summary carries no name; a name is given only as a store card below.
      reader_->summaries.append({contact.handle, std::nullopt, contact.messages, Date::fromUnix(contact.first),
                                 Date::fromUnix(contact.last)});
      // An empty name adds no card, so that handle has nothing in the store to resolve to.
      if (contact.name.isEmpty()) continue;
      StoreContact card;
      card.givenName = contact.name;
      (contact.handle.contains(QLatin1Char('@')) ? card.emailAddresses : card.phoneNumbers).append(contact.handle);
      store_->contacts.append(card);
    }
    // The failure is set before the load starts, so a failing picture throws on fetch even when
    // summaries were appended.
    reader_->failure = std::move(failure);
    coordinator_->loadContacts();
    // Waits for the load to finish and its result to be delivered before the picture is drawn.
    settle();
  }

  // A run held at a progress report.
  void holdRun(const ContactSummary& contact, const ProcessingProgress& progress) {
    // The hold is set before the run starts, so the run cannot pass that progress before it is
    // held.
    hosted_.holdAt(progress);
    coordinator_->startProcessing(contact);
    QElapsedTimer waited;
    waited.start();
    // Polls because progress reaches the coordinator as queued events: processEvents delivers them
    // and the short sleep keeps the loop from spinning. It stops on an exact match or after
    // kWorkerWait.
    while (!(coordinator_->processingProgress() == progress) && waited.elapsed() < kWorkerWait.count()) {
      QCoreApplication::processEvents();
      QThread::msleep(1);
    }
  }

  void failRun(const ContactSummary& contact, const QString& description) {
    // As with holdRun, the failure is set before the run starts; settle then lets the failed
    // result arrive.
    hosted_.failWith(description);
    coordinator_->startProcessing(contact);
    settle();
  }

  // Lets the coordinator's background work end and its results arrive.
  void settle() {
    // Waiting alone is not enough: results posted from the worker are queued events that reach the
    // coordinator only once processEvents runs.
    coordinator_->waitForBackgroundWork(kWorkerWait);
    QCoreApplication::processEvents();
  }

 private:
  std::shared_ptr<Reader> reader_ = std::make_shared<Reader>();
  std::shared_ptr<Store> store_ = std::make_shared<Store>();
  HeldHostedRun hosted_{QStringLiteral("HostedAnalysisError")};
  std::unique_ptr<AppCoordinator> coordinator_;
};

// Unlike loadContacts, the name goes straight into the summary here; the first and last dates are
// the same for every contact built this way.
ContactSummary contactNamed(const QString& handle, const QString& name, qint64 messages) {
  return {handle, name, messages, Date::fromUnix(1704412800.0), Date::fromUnix(1740873600.0)};
}

void renderWidget(QPainter& painter, QWidget& widget) {
  // The flags leave out DrawWindowBackground, so only what the widget paints lands on the
  // transparent background each picture is added with.
  widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

// Moves the pointer onto a point of a widget, and optionally presses there.
void pointAt(QWidget& widget, QPointF point, bool press) {
  // The move comes first so that the hover state is set before any press. No release follows, so a
  // pressed button stays pressed when it is rendered.
  QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &move);
  if (!press) return;
  QMouseEvent down(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &down);
}

// Spans several lines and holds markup and an entity that must show as typed; it is used by the
// long setup failure, the long error sheet (twice, joined by a blank line) and the long run
// failure.
const QString kLongError = QStringLiteral(
    "PrivacyFilterError: smoke test failed: Traceback (most recent call last):\n"
    "  File \"<string>\", line 2, in <module>\n"
    "  File \"/opt/murmela/runtime/lib/python3.12/site-packages/mlx_embeddings/__init__.py\", line 14, in <module>\n"
    "    from .utils import load, generate\n"
    "ImportError: dlopen(libmlx.so, 0x0006): symbol not found in flat namespace '_mlx_array_new_float' "
    "(expected in the runtime shipped with this build; found a stale copy in the model cache) "
    "<b>this is not bold</b> &amp; stays as typed.\n"
    "Run the setup again or use cloud analysis; the full log is in logs/analysis.log.");

// ---- Hybrid setup -------------------------------------------------------------

struct SetupPicture {
  QString name;
  QString caption;
  PrivacySetupSnapshot setup;
  // The error reported to the coordinator; left empty where the phase failed but no error was
  // reported.
  std::optional<QString> error;
  // Holds HybridPrivacySetupView::backButton or forwardButton; pressed matters only when this is
  // set.
  std::optional<int> pointed;  // the button the pointer is on
  bool pressed = false;
};

// Each entry gives a name, a caption, a fixed setup snapshot, the reported error, the pointed
// button and whether it is pressed. The last entries feed edge values: a failed phase with no
// error, a message too long for two lines, and a progress of 1.7 with a NaN estimate.
QList<SetupPicture> setupPictures() {
  const QString smokeFailure =
      QStringLiteral("The privacy filter's smoke test failed: No module named 'mlx_embeddings'");
  return {
      {"hybrid-setup-preparing",
       "idle: every step pending, 0 %",
       PrivacySetupSnapshot::at({Kind::idle, {}}, 0.0, {}),
       {},
       {},
       false},
      {"hybrid-setup-verifying",
       "checking the host",
       PrivacySetupSnapshot::at({Kind::verifying, {}}, 0.04, {State::active}),
       {},
       {},
       false},
      {"hybrid-setup-downloading",
       "downloading: the driver's detail under the running step, an estimate",
       PrivacySetupSnapshot::at({Kind::installingRuntime, {}}, 0.46, {State::done, State::active},
                                QStringLiteral("412 MB of 1.4 GB \u00B7 18 MB/s"), 84.0),
       {},
       {},
       false},
      {"hybrid-setup-testing",
       "smoke test running",
       PrivacySetupSnapshot::at({Kind::testingRedaction, {}}, 0.9, {State::done, State::done, State::active},
                                QStringLiteral("Loading filter into memory"), 20.0),
       {},
       {},
       false},
      {"hybrid-setup-ready",
       "ready: Continue enabled, full bar",
       PrivacySetupSnapshot::at({Kind::ready, {}}, 1.0, {State::done, State::done, State::done}),
       {},
       {},
       false},
      {"hybrid-setup-ready-continue-pressed",
       "ready, Continue pressed",
       PrivacySetupSnapshot::at({Kind::ready, {}}, 1.0, {State::done, State::done, State::done}),
       {},
       HybridPrivacySetupView::forwardButton,
       true},
      {"hybrid-setup-back-hovered",
       "running, Back hovered",
       PrivacySetupSnapshot::at({Kind::installingRuntime, {}}, 0.32, {State::done, State::active},
                                QStringLiteral("Starting download")),
       {},
       HybridPrivacySetupView::backButton,
       false},
      {"hybrid-setup-failed",
       "failed: the message under the running step, rose footnote, Use Raw Cloud",
       PrivacySetupSnapshot::at(PrivacyFilterPhase::failed(smokeFailure), 0.9,
                                {State::done, State::done, State::active}, smokeFailure),
       smokeFailure,
       {},
       false},
      {"hybrid-setup-failed-long",
       "failed with a long message: cut to two lines",
       PrivacySetupSnapshot::at(PrivacyFilterPhase::failed(kLongError), 0.72, {State::done, State::active}, kLongError),
       kLongError,
       {},
       false},
      {"hybrid-setup-failed-unreported",
       "failed phase without a reported error: Continue stays disabled",
       PrivacySetupSnapshot::at(PrivacyFilterPhase::failed(smokeFailure), 0.04, {State::active}, smokeFailure),
       {},
       {},
       false},
      {"hybrid-setup-overfull",
       "a progress past 1 and no estimate: the bar stays within its track",
       PrivacySetupSnapshot::at({Kind::testingRedaction, {}}, 1.7, {State::done, State::done, State::active}, {},
                                std::numeric_limits<double>::quiet_NaN()),
       {},
       {},
       false},
  };
}

void paintSetup(QPainter& painter, const SetupPicture& picture) {
  World world;
  // The view reads the fixed snapshot through this status; IdleSetup never changes it.
  PrivacySetupStatus status(picture.setup);
  HybridPrivacySetupView view(status, hostsOf(world.coordinator()));
  // The sheet is pictured on its own; here only the screen under it.
  world.coordinator().setHybridSetupError(picture.error);
  if (picture.pointed) {
    const HybridPrivacySetupView::Layout geometry = view.layout();
    // Any pointed value other than backButton resolves to the forward button's rect.
    const QRectF target = *picture.pointed == HybridPrivacySetupView::backButton ? geometry.back : geometry.forward;
    pointAt(view, target.center(), picture.pressed);
  }
  renderWidget(painter, view);
}

void paintErrorSheet(QPainter& painter, const QString& error) {
  HybridSetupErrorSheet sheet(error);
  renderWidget(painter, sheet);
}

// Builds a separate sheet only to measure it, so the page size fits the error's text;
// paintErrorSheet then builds another sheet with the same error.
qreal errorSheetHeight(const QString& error) { return HybridSetupErrorSheet(error).layout().height; }

// ---- Processing ----------------------------------------------------------------

struct ProcessingPicture {
  QString name;
  QString caption;
  IntelligenceChoice choice;
  ContactSummary contact;
  ProcessingProgress progress;
};

// Each progress is a stage, a fraction done and an optional estimate in seconds; the choice is
// what the captions' four or five phases follow. A count of 0 and a long name test the title
// block.
QList<ProcessingPicture> processingPictures() {
  const ContactSummary maya = contactNamed(QStringLiteral("+15550101"), QStringLiteral("Maya"), 48213);
  return {
      {"processing-cloud-start",
       "cloud: four phases, the first running, no estimate",
       IntelligenceChoice::cloud,
       maya,
       {AnalysisStage::readingMessages, 0.0, std::nullopt}},
      {"processing-hybrid-anonymizing",
       "hybrid: five phases, anonymizing, an estimate",
       IntelligenceChoice::hybrid,
       maya,
       {AnalysisStage::anonymizing, 0.46, 130.0}},
      {"processing-hybrid-summary",
       "the last phase running, 99 %, 59 sec",
       IntelligenceChoice::hybrid,
       maya,
       {AnalysisStage::generatingSummary, 0.999, 59.4}},
      {"processing-cloud-full",
       "cloud, 100 %: a full circle",
       IntelligenceChoice::cloud,
       maya,
       {AnalysisStage::generatingSummary, 1.0, 3.0}},
      {"processing-no-count",
       "no message count: the texts without a number",
       IntelligenceChoice::hybrid,
       contactNamed(QStringLiteral("+15550102"), QStringLiteral("Sam"), 0),
       {AnalysisStage::readingMessages, 0.05, std::nullopt}},
      {"processing-long-name",
       "a long partner name wraps; the title block keeps its height",
       IntelligenceChoice::hybrid,
       contactNamed(QStringLiteral("+15550103"), QStringLiteral("Maximiliana Alexandra von Hohenberg-Castellanos"),
                    1234567),
       {AnalysisStage::aggregating, 0.21, 305.0}},
  };
}

void paintProcessing(QPainter& painter, const ProcessingPicture& picture) {
  World world;
  // The intelligence choice is made before the run starts, and the view is built only after the
  // run is held, so it opens on the held progress.
  world.coordinator().selectIntelligence(picture.choice);
  world.holdRun(picture.contact, picture.progress);
  ProcessingView view(hostsOf(world.coordinator()));
  renderWidget(painter, view);
}

// ---- Contact picker --------------------------------------------------------------

const QList<GalleryContact> kContacts = {
    {QStringLiteral("+15550101"), QStringLiteral("Maya Okafor"), 48213, 1609459200.0, 1764547200.0},
    {QStringLiteral("sam.rivera@example.com"), QStringLiteral("Sam Rivera"), 12345, 1672531200.0, 1761955200.0},
    {QStringLiteral("+447700900123"), QString(), 8021, 1690848000.0, 1759276800.0},
    {QStringLiteral("+15550104"), QStringLiteral("Maximiliana Alexandra von Hohenberg-Castellanos"), 5120, 1700000000.0,
     1755000000.0},
    {QStringLiteral("+15550105"), QStringLiteral("\U0001F33B Zo\u00EB \u00C5sa"), 977, 1710000000.0, 1710000000.0},
    {QStringLiteral("an.extraordinarily.long.handle.for.testing@subdomain.example.org"), QString(), 64, 1720000000.0,
     1750000000.0},
    {QStringLiteral("+15550107"), QStringLiteral("Ana"), 12, 1740000000.0, 1745000000.0},
};

// Names in other scripts: emoji, Chinese, Japanese, Arabic, Cyrillic, Greek,
// mathematical letters (taller than the name's own font) and a mix cut short.
const QList<GalleryContact> kScriptContacts = {
    {QStringLiteral("+8613800138000"), QStringLiteral("\u738B\u4F1F"), 4210, 1609459200.0, 1764547200.0},
    {QStringLiteral("+819012345678"), QStringLiteral("\u4F50\u85E4 \u3055\u304F\u3089 \U0001F338"), 1830, 1672531200.0,
     1761955200.0},
    {QStringLiteral("+201001234567"), QStringLiteral("\u0645\u062D\u0645\u062F \u0639\u0644\u064A"), 977, 1690848000.0,
     1759276800.0},
    {QStringLiteral("\u0430\u043D\u043D\u0430@example.ru"),
     QStringLiteral("\u0410\u043D\u043D\u0430 \u0418\u0432\u0430\u043D\u043E\u0432\u0430"), 512, 1700000000.0,
     1755000000.0},
    {QStringLiteral("+15550105"), QStringLiteral("\U0001D4E2\U0001D4EA\U0001D4F6 \u2764\uFE0F"), 64, 1710000000.0,
     1750000000.0},
    {QStringLiteral("+302101234567"), QStringLiteral("\u0391\u03BD\u03BD\u03B1 \U0001F389"), 33, 1720000000.0,
     1750000000.0},
    {QStringLiteral("+15550107"),
     QStringLiteral("Maximiliana \u53CB\u9054 von Hohenberg-Castellanos \u0645\u062D\u0645\u062F \U0001F33B"), 12,
     1740000000.0, 1745000000.0},
};

struct PickerPicture {
  QString name;
  QString caption;
  QList<GalleryContact> contacts;
  // Where set, the contact load fails with this text, or, when contacts are also given, a good
  // load is followed by this error (see paintPicker).
  std::optional<QString> loadFailure{};
  std::optional<QString> runFailure{};
  // False passes no log path at all to the view.
  bool logFile = true;
  QString query{};
  std::optional<int> pointed{};
  QString logPath = QStringLiteral("/home/you/.local/share/murmela-app/logs/analysis.log");
  bool keysInList = false;   // Tab has taken the keys into the list
  int wheelNotches = 0;      // the wheel turned up by as many notches over the list
  bool keysOnError = false;  // Tab has taken the keys onto the loading error
};

// Earlier entries list fields in declaration order up to pointed; later ones use designated
// initializers to reach logPath, keysInList, wheelNotches and keysOnError. In the empty-list
// entry, {{}} holds one contact with an empty handle: paintPicker drops it, yet the load still
// runs, giving a load of zero conversations rather than none at all.
QList<PickerPicture> pickerPictures() {
  const QString loadError = QStringLiteral("[WrappedDataError] The Messages database could not be opened.");
  const QString longLoad = QStringLiteral(
      "The Messages database could not be opened: unable to open database file at "
      "/home/someone/.local/share/murmela-app/Messages/chat.db (error 14: the folder is not readable by this user, "
      "and the backup copy that was made on the last launch has been moved or deleted meanwhile).");
  const QString copyLoad = QStringLiteral(
      "Could not open Messages database: the folder of chat.db cannot be written, so Murmela reads a private copy "
      "of chat.db and chat.db-wal instead, and a copy needs 425 MB, but "
      "/home/someone/.cache/murmela-app/database-copies has 104 MB free. Free some space there, or set "
      "XDG_CACHE_HOME to a folder on a disk with more room, then choose Retry.");
  const QString eightLines = QStringLiteral(
      "Could not open Messages database: Not enough free space in "
      "/home/someone-with-a-long-name/.cache/murmela-app/database-copies: a private copy of the database needs 425 MB "
      "and 104 MB are free. Free some space there, or copy the database with its -wal file to a folder you can write "
      "and open that copy. The database is read from a private copy because its folder cannot be written (unable to "
      "open database file, error 14, opening /home/someone-with-a-long-name/Library/Messages/chat.db read-only).");
  const QString runError = QStringLiteral("Share link HTTP 502: upstream timed out");
  // No contacts and no failure: loads is false in paintPicker, so no load ever starts and the list
  // stays empty.
  return {
      {"contact-picker-loading", "loading: the list is simply empty, Wrap it up disabled", {}, {}, {}, true, {}, {}},
      {"contact-picker-load-error",
       "the load failed: the error with Retry, the list lower",
       {},
       loadError,
       {},
       true,
       {},
       {}},
      {"contact-picker-load-error-long", "a long load error: shown whole above Retry", {}, longLoad, {}, true, {}, {}},
      {"contact-picker-load-error-copy",
       "a reload that failed for want of room for the private copy: the whole text pushes the list down",
       kContacts,
       copyLoad,
       {},
       true,
       {},
       {}},
      {.name = "contact-picker-load-error-eight-lines",
       .caption = "no room for the private copy, in eight lines with the keys on it: the lines as far apart as the "
                  "painted text's, the last inside the ring and above Retry",
       .contacts = kContacts,
       .loadFailure = eightLines,
       .keysOnError = true},
      {"contact-picker-empty", "loaded, no conversations", {{}}, {}, {}, true, {}, {}},
      {"contact-picker-list",
       "the list: the first row selected, long names cut, the last rows fading",
       kContacts,
       {},
       {},
       true,
       {},
       {}},
      {"contact-picker-search",
       "searching \"an\": name or handle, case aside",
       kContacts,
       {},
       {},
       true,
       QStringLiteral("an"),
       {}},
      {"contact-picker-search-none",
       "a search that keeps nothing: the hidden selection still wraps",
       kContacts,
       {},
       {},
       true,
       QStringLiteral("zzz"),
       {}},
      {"contact-picker-wrap-hovered", "Wrap it up hovered", kContacts, {}, {}, true, {}, ContactPickerView::wrapButton},
      {"contact-picker-run-failed",
       "a failed run: the error box, the panel with the log and its buttons",
       kContacts,
       {},
       runError,
       true,
       {},
       {}},
      {"contact-picker-run-failed-long",
       "a long run error: six lines in the panel",
       kContacts,
       {},
       kLongError,
       true,
       {},
       {}},
      {"contact-picker-run-failed-deep-log",
       "a log path too long for a line: broken after a folder, the file's name whole",
       kContacts,
       {},
       runError,
       true,
       {},
       {},
       QStringLiteral("/home/someone-with-a-long-name/.local/share/murmela-app/logs/analysis.log")},
      {.name = "contact-picker-run-failed-keys-in-list",
       .caption = "after a failed run, Tab into the list: the first chat comes out below the panel, its ring whole",
       .contacts = kContacts,
       .runFailure = runError,
       .keysInList = true},
      {.name = "contact-picker-run-failed-wheel",
       .caption = "after a failed run, the wheel turned up over the list: the first chat comes out below the panel",
       .contacts = kContacts,
       .runFailure = runError,
       .wheelNotches = 2},
      {.name = "contact-picker-run-failed-search-one",
       .caption = "after a failed run, a search whose only result is the first chat: it comes out below the panel",
       .contacts = kContacts,
       .runFailure = runError,
       .query = QStringLiteral("Maya")},
      {"contact-picker-run-failed-no-log",
       "a failed run with no log file: no Log line",
       kContacts,
       {},
       runError,
       false,
       {},
       {}},
      {"contact-picker-scripts",
       "names in other scripts: each row as tall as its fonts need, nothing clipped",
       kScriptContacts,
       {},
       {},
       true,
       {},
       {}},
  };
}

void paintPicker(QPainter& painter, const PickerPicture& picture) {
  World world;
  QList<GalleryContact> contacts = picture.contacts;
  // Contacts with an empty handle are dropped before loading; this only changes which contacts are
  // loaded, not whether a load happens.
  contacts.removeIf([](const GalleryContact& contact) { return contact.handle.isEmpty(); });
  // Tested on the unfiltered list, so the single blank contact of the empty picture still causes a
  // load.
  const bool loads = !picture.contacts.isEmpty() || picture.loadFailure;
  // A reload that failed keeps the contacts of the load before it.
  const bool reload = picture.loadFailure && !contacts.isEmpty();
  if (loads) world.loadContacts(contacts, reload ? std::nullopt : picture.loadFailure);
  if (reload) world.coordinator().setContactLoadingError(picture.loadFailure);
  // The list's pictures see the run fail once the screen is set up, as
  // coming back to it does: the screen takes the failure as its first news.
  const bool listAfterFailure = picture.keysInList || picture.wheelNotches > 0;
  const auto fail = [&] {
    // A run fails only where a run failure is given and some contact is loaded; it starts on the
    // first contact the coordinator lists.
    if (picture.runFailure && !contacts.isEmpty())
      world.failRun(world.coordinator().contacts().first(), *picture.runFailure);
  };
  if (!listAfterFailure) fail();
  ContactPickerView view(hostsOf(world.coordinator()));
  view.setLogFilePath(picture.logFile ? std::optional<QString>(picture.logPath) : std::nullopt);
  if (listAfterFailure) fail();
  // As the window shows it on arrival: the screen loads on appearing (and
  // chooses the first contact), and the keys are in the search field, its
  // ring and caret showing.
  view.show();
  // Activation before settle lets the load on appearing finish, with the first contact chosen,
  // before anything else is applied.
  QApplication::setActiveWindow(&view);
  world.settle();
  // The query is set after the load, so it filters the loaded rows.
  if (!picture.query.isEmpty()) view.setQuery(picture.query);
  // Points at the centre of the wrap button without pressing; only ContactPickerView::wrapButton
  // is used as a value.
  if (picture.pointed) pointAt(view, view.layout().wrap.center(), false);
  ContactListView* list = view.listView();
  for (int notch = 0; notch < picture.wheelNotches; ++notch) {
    const QPointF at = list->viewport()->rect().center();
    // An angle delta of (0, 120) is one notch up in Qt's eighths of a degree. Sent to the
    // viewport, which is where a scroll area takes wheel events.
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list->viewport(), &wheel);
  }
  // Exactly one widget takes the keys: the list or the loading error by Tab, which the captions
  // rely on for their focus ring, and otherwise the search field.
  if (picture.keysInList)
    list->setFocus(Qt::TabFocusReason);
  else if (picture.keysOnError)
    view.loadingErrorText()->setFocus(Qt::TabFocusReason);
  else
    view.searchField()->setFocus(Qt::OtherFocusReason);
  renderWidget(painter, view);
  // Hidden after rendering; the World and the view end when this function returns.
  view.hide();
}

// ---- Name sheet ------------------------------------------------------------------

struct NamePicture {
  QString name;
  QString caption;
  // The contact's name or handle as given; the sheet shows it in its explanation.
  QString original;
  // The text the name field opens with; empty shows the placeholder.
  QString field;
};

QList<NamePicture> namePictures() {
  return {
      {"name-sheet-default", "the first word of the name, ready to edit", QStringLiteral("Mary-Jane Watson"),
       QStringLiteral("Mary")},
      {"name-sheet-handle", "no card: the handle quoted and offered", QStringLiteral("sam.rivera@example.com"),
       QStringLiteral("sam.rivera@example.com")},
      {"name-sheet-empty", "an emptied field shows its placeholder", QStringLiteral("   "), QString()},
      {"name-sheet-long-name", "a very long name: the explanation wraps, then is cut",
       QStringLiteral("Maximiliana Alexandra Josefina Wilhelmina Theodora Anastasia von Hohenberg-Castellanos y "
                      "Villanueva de la Cruz-Montgomery-Featherstonehaugh the Third of Her Name"),
       QStringLiteral("Maximiliana")},
  };
}

void paintNameSheet(QPainter& painter, const NamePicture& picture) {
  ConfirmContactNameSheet sheet(picture.original, picture.field);
  renderWidget(painter, sheet);
}

// Measured on a separate sheet, as with the error sheet, so the page's height fits this name's
// wrapped explanation.
qreal nameSheetHeight(const NamePicture& picture) {
  return ConfirmContactNameSheet(picture.original, picture.field).layout().height;
}

// Pages appear in the order added: setup screens, error sheets, processing, picker, then name
// sheets. Each paint lambda captures its picture by value, and each paint call builds its own
// World, so no picture depends on the temporary lists or on another picture's state.
void buildOnboardingBPage(GalleryPage& page) {
  for (const SetupPicture& picture : setupPictures())
    page.add({picture.name, picture.caption, kScreen, kScales, Qt::transparent,
              [picture](QPainter& painter) { paintSetup(painter, picture); }});
  const QList<std::pair<QString, QString>> errors = {
      {QStringLiteral("hybrid-error-sheet"), QStringLiteral("The privacy filter's smoke test failed: No module named "
                                                            "'mlx_embeddings'")},
      {QStringLiteral("hybrid-error-sheet-long"), kLongError + QStringLiteral("\n\n") + kLongError}};
  for (const auto& [name, error] : errors)
    page.add({name, QStringLiteral("the setup error sheet, 460 wide; the error scrolls and stays plain text"),
              QSizeF(HybridSetupErrorSheet::kWidth, errorSheetHeight(error)), kScales, Qt::transparent,
              [error](QPainter& painter) { paintErrorSheet(painter, error); }});
  for (const ProcessingPicture& picture : processingPictures())
    page.add({picture.name, picture.caption, kScreen, kScales, Qt::transparent,
              [picture](QPainter& painter) { paintProcessing(painter, picture); }});
  for (const PickerPicture& picture : pickerPictures())
    page.add({picture.name, picture.caption, kScreen, kScales, Qt::transparent,
              [picture](QPainter& painter) { paintPicker(painter, picture); }});
  for (const NamePicture& picture : namePictures())
    page.add({picture.name, picture.caption, QSizeF(ConfirmContactNameSheet::kWidth, nameSheetHeight(picture)), kScales,
              Qt::transparent, [picture](QPainter& painter) { paintNameSheet(painter, picture); }});
}

}  // namespace

MURMELA_GALLERY_AREA(onboarding_b, "Hybrid setup, processing, contact picker and their sheets", 60,
                     buildOnboardingBPage);

}  // namespace murmela::gallery
