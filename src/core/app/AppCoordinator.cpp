/*
 * Holds the coordinator's published state, its boot sequence and its navigation. Each setter
 * stores one field and emits its change signal, and the navigation methods are built from those
 * setters. Every screen change is counted, so asynchronous results such as permission probes and
 * queued calls carry a mark taken before they started and touch the screen only if nothing set it
 * in between. Probes run on their own two-thread pool and post their answers back to the GUI
 * thread, while cleanup, analytics and releasing a database reading go to the general worker pool;
 * shutdown stops both pools within one shared deadline.
 */
#include "app/AppCoordinator.h"

#include "common/AnalysisLogger.h"
#include "common/AppSettings.h"
#include "common/MurmelaError.h"
#include "common/PathExpansion.h"
#include "data/PrivateDatabaseCopy.h"
#include "privacy/PrivacyRuntimeManager.h"

#include <QMetaObject>

#include <algorithm>

namespace murmela {
namespace {

// Both conditions are needed: an onboarded user missing either Full Disk Access or authorized
// contacts lands on the permissions screen.
bool isFine(const PermissionSnapshot& snapshot) {
  return snapshot.hasFullDiskAccess && snapshot.contactsStatus.isAuthorized();
}

// The destructor's bound is longer than the 3000 ms that an explicit shutdown() uses by default.
constexpr std::chrono::milliseconds kDestructionWait{30000};

}  // namespace

QString AppCoordinator::defaultMessagesDatabasePath() {
  return expandingTildeInPath(QStringLiteral("~/Library/Messages/chat.db"));
}

// probes_ gets two threads of its own, so blocking probes never occupy workers_.
AppCoordinator::AppCoordinator(CoordinatorServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), workers_(this), probes_(this, 2) {
  // With a clock always present, later code can call services_.now without checking it.
  if (!services_.now) services_.now = [] { return Date::now(); };
  hasAcceptedTerms_ = AppSettings::shared().value(kHasAcceptedTermsKey, false).toBool();
  // Runs before any receiver can be connected, so its signals go unheard here; it may still turn
  // the default hybrid choice into cloud.
  refreshHybridCapability();
}

AppCoordinator::~AppCoordinator() { shutdown(kDestructionWait); }

bool AppCoordinator::shutdown(std::chrono::milliseconds timeout) {
  // The stop is requested before waiting, so analytics exchanges and revocations holding
  // lifetime_'s token end early rather than running to their time-outs.
  lifetime_.request_stop();
  stopRun();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const bool workersEnded = workers_.shutdown(timeout);
  // One deadline covers both pools. With a 3000 ms timeout and workers ending after 2200 ms, the
  // probes get 800 ms; if the workers used it all, the probes get 0 ms.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // probes_.shutdown is always called, whatever the workers returned.
  return probes_.shutdown(std::max(left, std::chrono::milliseconds(0))) && workersEnded;
}

// ---- Published state ------------------------------------------------------

void AppCoordinator::setScreen(const AppScreen& screen) {
  // Moving from the picker to processing keeps the reading alive; only leaving both screens ends
  // it.
  const auto readsDatabase = [](const AppScreen& shown) {
    return shown.is(AppScreen::Kind::contactPicker) || shown.is(AppScreen::Kind::processing);
  };
  // The picker and the run share one reading of the database; leaving both ends it.
  if (readsDatabase(screen_) && !readsDatabase(screen)) endReading();
  screen_ = screen;
  // The count rises even when the same screen is set again, so any mark taken earlier goes stale.
  ++screenChanges_;
  Q_EMIT screenChanged();
}

std::shared_ptr<ConversationReading> AppCoordinator::reading() {
  // Created lazily and shared by later calls until endReading(). With no reader service this
  // returns null.
  if (!reading_ && services_.reader) reading_ = services_.reader->beginReading();
  return reading_;
}

void AppCoordinator::endReading() {
  if (!reading_) return;
  // The last holder removes a private copy from the disk: never on this thread.
  workers_.run([reading = std::move(reading_)]() mutable { reading.reset(); });
  reading_.reset();
}

bool AppCoordinator::setScreenIfUnchangedSince(quint64 mark, const AppScreen& screen) {
  // For example, with a mark of 5 and a user who has since navigated (count 6), the late result is
  // dropped and false is returned.
  if (screenChanges_ != mark) return false;
  setScreen(screen);
  return true;
}

void AppCoordinator::setPermissions(const std::optional<PermissionSnapshot>& permissions) {
  permissions_ = permissions;
  Q_EMIT permissionsChanged();
}

void AppCoordinator::setContacts(const QList<ContactSummary>& contacts) {
  contacts_ = contacts;
  Q_EMIT contactsChanged();
}

void AppCoordinator::setContactLoadingError(const std::optional<QString>& text) {
  contactLoadingError_ = text;
  Q_EMIT contactLoadingErrorChanged();
}

void AppCoordinator::setProcessingProgress(const ProcessingProgress& progress) {
  processingProgress_ = progress;
  Q_EMIT processingProgressChanged();
}

void AppCoordinator::setProcessingError(const std::optional<QString>& text) {
  processingError_ = text;
  Q_EMIT processingErrorChanged();
}

void AppCoordinator::setAnalysisLog(const QString& text) {
  analysisLog_ = text;
  Q_EMIT analysisLogChanged();
}

void AppCoordinator::setPastWraps(const QList<PastWrap>& wraps) {
  pastWraps_ = wraps;
  Q_EMIT pastWrapsChanged();
}

void AppCoordinator::setCurrentShareContactHandle(const std::optional<QString>& handle) {
  currentShareContactHandle_ = handle;
  Q_EMIT currentShareContactHandleChanged();
}

void AppCoordinator::setActiveShares(const QList<ShareCacheEntry>& shares) {
  activeShares_ = shares;
  Q_EMIT activeSharesChanged();
}

void AppCoordinator::setShareRevocationError(const std::optional<QString>& text) {
  shareRevocationError_ = text;
  Q_EMIT shareRevocationErrorChanged();
}

void AppCoordinator::setHasAcceptedTerms(bool accepted) {
  hasAcceptedTerms_ = accepted;
  Q_EMIT hasAcceptedTermsChanged();
  // Observers are notified before the value is persisted.
  AppSettings::shared().setValue(kHasAcceptedTermsKey, accepted);
}

void AppCoordinator::setIntelligenceChoice(IntelligenceChoice choice) {
  intelligenceChoice_ = choice;
  Q_EMIT intelligenceChoiceChanged();
}

void AppCoordinator::setHybridCapability(const HybridPrivacyCapability& capability) {
  hybridCapability_ = capability;
  Q_EMIT hybridCapabilityChanged();
}

void AppCoordinator::setHybridSetupError(const std::optional<QString>& text) {
  hybridSetupError_ = text;
  Q_EMIT hybridSetupErrorChanged();
}

void AppCoordinator::setPythonInstallHelpVisible(bool visible) {
  pythonInstallHelpVisible_ = visible;
  Q_EMIT pythonInstallHelpVisibleChanged();
}

void AppCoordinator::setLastProcessedMessageCount(qint64 count) {
  lastProcessedMessageCount_ = count;
  Q_EMIT lastProcessedMessageCountChanged();
}

void AppCoordinator::setProcessingDisplayName(const QString& name) {
  processingDisplayName_ = name;
  Q_EMIT processingDisplayNameChanged();
}

// ---- Boot and navigation --------------------------------------------------

void AppCoordinator::bootIfNeeded() {
  if (didBoot_) return;
  // Set before any work, so a repeated call returns at once.
  didBoot_ = true;
  // Taken before anything asynchronous starts; the calls below publish lists but leave the screen
  // alone.
  const quint64 mark = screenMark();

  setPastWraps(services_.reportLibrary.load());
  refreshActiveShares();
  // Private copies of the database and runtime downloads that a crash or a
  // kill left behind.
  workers_.run([] {
    PrivateDatabaseCopy::removeLeftovers(PrivateDatabaseCopy::Leftovers::abandoned);
    PrivacyRuntimeManager().removeAbandonedDownloads();
  });
  trackInBackground([](AnalyticsEvents& analytics, std::stop_token stop) { analytics.appInstalledIfNeeded(stop); });

  // A launch-argument fixture takes precedence over onboarding and permissions, and it sets the
  // screen without a mark.
  if (const std::optional<FakeDataFixture> fixture =
          FakeReportLoader::launchArgumentFixture(services_.launchArguments)) {
    loadFakeData(*fixture);
    return;
  }
  if (services_.skipsPermissionGate) {
    // No probe runs here; a fully granted snapshot is published directly.
    const PermissionSnapshot granted{true, ContactAccessStatus::authorized()};
    setPermissions(granted);
    decideFirstScreen(mark, granted);
    return;
  }
  probePermissions([this, mark](const PermissionSnapshot& snapshot) { decideFirstScreen(mark, snapshot); });
}

void AppCoordinator::decideFirstScreen(quint64 mark, const PermissionSnapshot& snapshot) {
  const bool onboarded = AppSettings::shared().value(kHasCompletedOnboardingKey, false).toBool();
  AppScreen first = AppScreen::permissions();
  // Not onboarded means welcome, whatever the permissions say; otherwise home when fine, else
  // permissions.
  if (!onboarded) {
    first = AppScreen::welcome();
  } else if (services_.skipsPermissionGate || isFine(snapshot)) {
    first = AppScreen::home();
  }
  setScreenIfUnchangedSince(mark, first);
}

void AppCoordinator::probePermissions(std::function<void(const PermissionSnapshot&)> then) {
  // Probes run side by side and may answer out of order: only the one started
  // last stores its snapshot, so an older answer never replaces a newer one.
  const quint64 probe = ++permissionProbes_;
  // The probe function is copied into the task, so the worker thread itself never touches `this`.
  probes_.run([this, probe, run = services_.probePermissions, post = probes_.post(), then = std::move(then)] {
    const PermissionSnapshot snapshot = run();
    // `this` is used only in the posted call (GUI thread, coordinator alive).
    post([this, probe, then, snapshot] {
      if (probe == permissionProbes_) setPermissions(snapshot);
      // `then` runs even for a stale probe, so callers rely on their own screen mark rather than
      // on the stored snapshot.
      if (then) then(snapshot);
    });
  });
}

void AppCoordinator::refreshPermissions() { probePermissions({}); }

void AppCoordinator::trackInBackground(std::function<void(AnalyticsEvents&, std::stop_token)> event) {
  // Without an analytics service, nothing is queued.
  if (!services_.analytics) return;
  // Quitting ends the event's exchange rather than waiting for its time-outs.
  workers_.run([analytics = services_.analytics, event = std::move(event), stop = lifetime_.get_token()] {
    event(*analytics, stop);
  });
}

void AppCoordinator::loadFakeData(FakeDataFixture fixture) {
  setCurrentShareContactHandle(std::nullopt);
  try {
    setScreen(AppScreen::results(FakeReportLoader::load(fixture)));
  } catch (const std::exception& error) {
    setProcessingError(murmela::describeError(error));
    setScreen(AppScreen::welcome());
  }
}

void AppCoordinator::getStarted() {
  // Ignored silently until the terms are accepted.
  if (!hasAcceptedTerms_) return;
  refreshHybridCapability();
  setScreen(AppScreen::intelligence());
}

void AppCoordinator::continueToPermissions() {
  if (services_.skipsPermissionGate) {
    setScreen(AppScreen::contactPicker());
    return;
  }
  setScreen(AppScreen::permissions());
  refreshPermissions();
}

void AppCoordinator::goHome() {
  stopRun();
  setPastWraps(services_.reportLibrary.load());
  refreshActiveShares();
  setScreen(AppScreen::home());
}

void AppCoordinator::beginNewMurmelaFromHome() {
  stopRun();
  setCurrentShareContactHandle(std::nullopt);
  setAnalysisLog(QString());
  setProcessingProgress(ProcessingProgress{});
  setProcessingError(std::nullopt);
  refreshHybridCapability();

  const quint64 mark = screenMark();
  if (services_.skipsPermissionGate) {
    // Queued even when no probe is needed, so the screen changes after the current event; the mark
    // drops it if the user navigated first.
    QMetaObject::invokeMethod(
        this, [this, mark] { setScreenIfUnchangedSince(mark, AppScreen::intelligence()); }, Qt::QueuedConnection);
    return;
  }
  probePermissions([this, mark](const PermissionSnapshot& snapshot) {
    setScreenIfUnchangedSince(mark, isFine(snapshot) ? AppScreen::intelligence() : AppScreen::permissions());
  });
}

void AppCoordinator::openPastWrap(const PastWrap& wrap) {
  setCurrentShareContactHandle(std::nullopt);
  setAnalysisLog(QString());
  setProcessingError(std::nullopt);
  setScreen(AppScreen::results(wrap.report));
}

bool AppCoordinator::copyAnalysisLog() {
  // A run's own log takes priority; otherwise the shared logger's lines are used.
  const QString text = analysisLog_.isEmpty() ? AnalysisLogger::shared().joinedLines() : analysisLog_;
  // Returns false when there is nothing to copy or no clipboard service.
  if (text.isEmpty() || !services_.copyToClipboard) return false;
  services_.copyToClipboard(text);
  return true;
}

void AppCoordinator::refreshHybridCapability() {
  // With no detector, the capability is treated as requiring Apple Silicon.
  setHybridCapability(services_.detectHybridCapability ? services_.detectHybridCapability()
                                                       : HybridPrivacyCapability::requiresAppleSilicon());
  // Only a hybrid choice is rewritten; a cloud choice is left as it is.
  if (!hybridCapability_.isAvailable() && intelligenceChoice_ == IntelligenceChoice::hybrid)
    setIntelligenceChoice(IntelligenceChoice::cloud);
}

// Delegates to errorLogFields for the "type=… domain=… code=… msg=…" text.
QString AppCoordinator::describeError(const std::exception& error) { return errorLogFields(error); }

}  // namespace murmela
