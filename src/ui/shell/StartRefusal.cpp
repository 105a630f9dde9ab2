/*
 * Builds the words and the window shown when a start is refused. startRefusalText picks a text by
 * claim and describes the lock holder for heldElsewhere. makeStartRefusalDialog wraps any text in
 * a warning box with one Quit button.
 */
#include "shell/StartRefusal.h"

#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace murmela {
namespace {

QString since(const InstanceLock::Holder& holder) {
  // An invalid time gives an empty string, so the sentence simply reads without it. Otherwise the
  // result is " since <long date> at <short time>" in the user's locale and local time.
  if (!holder.since.isValid()) return {};
  const QLocale locale;
  const QDateTime local = holder.since.toLocalTime();
  return QStringLiteral(" since ") + locale.toString(local.date(), QLocale::LongFormat) + QStringLiteral(" at ") +
         locale.toString(local.time(), QLocale::ShortFormat);
}

QString openElsewhere(const std::optional<InstanceLock::Holder>& holder, const QString& lockPath) {
  // A holder on this machine gets the container or sandbox wording. Any other holder, or none,
  // gets the other-machine wording.
  if (holder && holder->owner.onMachineOf())
    return QStringLiteral(
               "Murmela is already open in another container or sandbox on this machine%1. Quit it there, then "
               "start Murmela here again. If it is no longer running there, remove the lock file %2 and start "
               "Murmela again.")
        .arg(since(*holder), lockPath);
  QString where = QStringLiteral("on another machine");
  // The machine is named only when the holder record has a host name. Without a holder, the since
  // part is empty as well.
  if (holder && !holder->hostName.isEmpty())
    where = QStringLiteral("on the machine \u201C%1\u201D").arg(holder->hostName);
  return QStringLiteral(
             "Murmela is already open %1%2. Quit it there, then start Murmela here again. If that machine crashed or "
             "is switched off, remove the lock file %3 and start Murmela again.")
      .arg(where, holder ? since(*holder) : QString(), lockPath);
}

}  // namespace

QString startRefusalText(SingleInstance::Claim claim, const std::optional<InstanceLock::Holder>& holder,
                         const QString& lockPath) {
  // Only unanswered and heldElsewhere produce text; the other three claims return an empty string.
  switch (claim) {
    case SingleInstance::Claim::unanswered:
      return QStringLiteral(
          "Murmela is already running, but its window did not answer. Wait a moment and start Murmela again; if "
          "its window still does not answer, quit the running Murmela (or end its process) and start again.");
    case SingleInstance::Claim::heldElsewhere:
      return openElsewhere(holder, lockPath);
    case SingleInstance::Claim::first:
    case SingleInstance::Claim::unguarded:
    case SingleInstance::Claim::handedOver:
      break;
  }
  return {};
}

std::unique_ptr<QMessageBox> makeStartRefusalDialog(const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Murmela"), text);
  box->setAccessibleName(QStringLiteral("Murmela cannot start"));
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Keyboard selection alone makes a label take focus on a click only: Tab
  // reaches it too, so the keys can select and copy the text.
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) label->setFocusPolicy(Qt::StrongFocus);
  // Quit is both the default and the escape button, so Return and Escape each close the box
  // through it.
  QPushButton* quit = box->addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
  box->setDefaultButton(quit);
  box->setEscapeButton(quit);
  return box;
}

}  // namespace murmela
