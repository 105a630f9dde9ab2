#include "shell/StartRefusal.h"

#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace murmela {
namespace {

QString whereAndSince(const InstanceLock::Holder& holder) {
  QString where;
  if (holder.owner.machine == ProcessOwner::current().machine)
    where = QStringLiteral("in another container or sandbox on this machine");
  else if (!holder.hostName.isEmpty())
    where = QStringLiteral("on the machine \u201C%1\u201D").arg(holder.hostName);
  else
    where = QStringLiteral("on another machine");
  if (!holder.since.isValid()) return where;
  const QLocale locale;
  const QDateTime local = holder.since.toLocalTime();
  return where + QStringLiteral(" since ") + locale.toString(local.date(), QLocale::LongFormat) +
         QStringLiteral(" at ") + locale.toString(local.time(), QLocale::ShortFormat);
}

}  // namespace

QString startRefusalText(SingleInstance::Claim claim, const std::optional<InstanceLock::Holder>& holder,
                         const QString& lockPath) {
  switch (claim) {
    case SingleInstance::Claim::unanswered:
      return QStringLiteral(
          "Murmela is already running, but its window did not answer. Wait a moment and start Murmela again; if "
          "its window still does not answer, quit the running Murmela (or end its process) and start again.");
    case SingleInstance::Claim::heldElsewhere:
      return QStringLiteral(
                 "Murmela is already open %1. Quit it there, then start Murmela here again. If that machine "
                 "crashed or is switched off, remove the lock file %2 and start Murmela again.")
          .arg(holder ? whereAndSince(*holder) : QStringLiteral("on another machine"), lockPath);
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
  QPushButton* quit = box->addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
  box->setDefaultButton(quit);
  box->setEscapeButton(quit);
  return box;
}

}  // namespace murmela
