/*
 * Builds a picker host over a fixed contact list: it reports no errors, its actions do nothing and
 * its change hooks connect nothing.
 */
#include "testing/FixedPickerHost.h"

namespace murmela {

PickerHost fixedPickerHost(const QList<ContactSummary>& contacts) {
  const auto none = [] { return std::optional<QString>(); };
  const auto never = [](QObject*, std::function<void()>) {};
  // contacts is captured by reference, so the caller's list must outlive the host.
  return {
      .contacts = [&contacts]() -> const QList<ContactSummary>& { return contacts; },
      .contactLoadingError = none,
      .processingError = none,
      .dismissProcessingError = [] {},
      .copyAnalysisLog = [] { return false; },
      .loadContacts = [] {},
      .loadContactsIfNeeded = [] {},
      .startProcessing = [](const ContactSummary&) {},
      .back = [] {},
      .changed = never,
      .contactsChanged = never,
      .contactLoadingErrorChanged = never,
  };
}

}  // namespace murmela
