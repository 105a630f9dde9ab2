/*
 * Keeps the accessible model of one painted widget: the texts, buttons, groups and list rows it
 * shows, read lazily into a View that stays cached until something changes, with revision_ bumped
 * on each change. Texts without an id of their own get keys that stay stable while the same words
 * show, and groups get keys that stay stable by name. Once startWatching() was called, changes are
 * told to readers in one queued tellChanges() per turn, which compares a snapshot with the last
 * one told; a focus move or an announcement flushes that at once before its own event.
 */
#include "kit/access/PaintedReader.h"

#include "kit/access/AccessibleEvents.h"
#include "kit/access/ApplicationAccessible.h"
#include "kit/access/PaintedAccessible.h"

#include <QChildEvent>
#include <QMetaObject>
#include <QWidget>

namespace murmela {

namespace {
// Keys of texts known by their words lie above any id a widget gives.
constexpr int kWordKeyBase = 1 << 24;
}  // namespace

// Parented to the widget, the reader dies with it and is what of() and the factory find.
PaintedReader::PaintedReader(QWidget* widget, ButtonHost* host) : QObject(widget), widget_(widget), host_(host) {
  installPaintedAccessibility();
  // Readers meet the widget's child widgets where they stand while they show.
  widget->installEventFilter(this);
  // Only the children present now; later ones are filtered from their ChildAdded event.
  for (QObject* child : widget->children())
    if (child->isWidgetType()) child->installEventFilter(this);
  // Without a host there are no focus or action signals to follow.
  if (!host) return;
  connect(host, &ButtonHost::focusMovedTo, this, &PaintedReader::focusMoved);
  connect(host, &ButtonHost::acted, this, &PaintedReader::contentChanged);
}

PaintedReader::~PaintedReader() = default;

PaintedReader* PaintedReader::of(const QWidget* widget) {
  return widget ? widget->findChild<PaintedReader*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool PaintedReader::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved: {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      // Only widget children of the painted widget itself change what readers meet.
      if (watched != widget_ || !child->isWidgetType()) break;
      if (event->type() == QEvent::ChildAdded)
        child->installEventFilter(this);
      else
        child->removeEventFilter(this);
      // Any change to the set of children makes earlier reads stale.
      ++revision_;
      break;
    }
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
      // A child shown, hidden, moved, resized or restacked counts; the painted widget's own moves
      // do not.
      if (watched != widget_) ++revision_;
      break;
    default:
      break;
  }
  // The filter only watches; every event goes on to its target.
  return false;
}

void PaintedReader::setTexts(TextProvider provider) {
  texts_ = std::move(provider);
  // The cached view is dropped so the next read calls the new provider.
  view_.reset();
  ++revision_;
}

void PaintedReader::setButtons(ButtonProvider provider) {
  buttons_ = std::move(provider);
  view_.reset();
  ++revision_;
}

void PaintedReader::setRows(ReaderRows rows) {
  rows_ = std::move(rows);
  view_.reset();
  ++revision_;
}

PaintedReader::View PaintedReader::look() const {
  View now;
  // An explicit provider wins; the host's targets stand in only when the widget has no list rows.
  if (buttons_)
    now.buttons = buttons_();
  else if (host_ && !rows())
    now.buttons = host_->targets();
  QHash<QString, int> seen;
  QHash<QString, int> keys;
  for (const ShownText& shown : texts_ ? texts_() : QList<ShownText>{}) {
    if (shown.id >= 0) {
      now.texts.append({shown.id, shown});
      continue;
    }
    // Progress texts share one identity whatever they say, so a bar whose percentage changes keeps
    // its key.
    const QString identity = shown.progress ? QStringLiteral("\x01progress") : shown.text;
    // Repeated words are told apart by their count: the first and second "Cancel" on screen become
    // two words, numbered 0 and 1.
    const QString word = identity + u'\x02' + QString::number(seen[identity]++);
    // A known word keeps its key; a new one gets kWordKeyBase plus nextKey_, which then moves on,
    // e.g. with nextKey_ at 3 the key is 16777219 and nextKey_ becomes 4.
    const int key = wordKeys_.value(word, kWordKeyBase + nextKey_);
    if (key == kWordKeyBase + nextKey_) ++nextKey_;
    keys.insert(word, key);
    now.texts.append({key, shown});
  }
  // Only the words seen in this look are kept, so a text that leaves and comes back gets a new
  // key.
  wordKeys_ = keys;  // a text gone is forgotten
  now.textAt.reserve(now.texts.size());
  for (qsizetype index = 0; index < now.texts.size(); ++index) now.textAt.insert(now.texts[index].key, index);
  now.buttonAt.reserve(now.buttons.size());
  for (qsizetype index = 0; index < now.buttons.size(); ++index) {
    const ButtonTarget& target = now.buttons[index];
    now.buttonAt.insert(target.id, index);
    // A button without a group makes no group item.
    if (target.group.isEmpty()) continue;
    QList<int>& members = now.members[target.group];
    // Groups are listed in the order their first member shows.
    if (members.isEmpty()) {
      now.groups.append(target.group);
      // A group keeps its key by its name: closed and opened again, it is the same item.
      if (!groupKeys_.contains(target.group)) {
        groupKeys_.insert(target.group, nextKey_);
        groupNames_.insert(nextKey_++, target.group);
      }
    }
    members.append(target.id);
  }
  return now;
}

const PaintedReader::View& PaintedReader::view() const {
  // Built on first read after a reset, then served from the cache.
  if (!view_) view_ = look();
  return *view_;
}

std::optional<ButtonTarget> PaintedReader::button(int id) const {
  const View& now = view();
  if (const auto found = now.buttonAt.constFind(id); found != now.buttonAt.cend()) return now.buttons[*found];
  // An id not among the view's buttons may still be a list row, found through rows_.
  const std::optional<int> row = rows() ? rows_.rowOf(id) : std::nullopt;
  return row ? std::optional<ButtonTarget>(rows_.target(*row)) : std::nullopt;
}

bool PaintedReader::shows(int id) const {
  return view().buttonAt.contains(id) || (rows() && rows_.rowOf(id).has_value());
}

std::optional<int> PaintedReader::selectedListItem() const {
  const std::optional<int> row = rows() ? rows_.selected() : std::nullopt;
  return row ? std::optional<int>(rows_.id(*row)) : std::nullopt;
}

std::optional<ShownText> PaintedReader::text(int key) const {
  const View& now = view();
  const auto found = now.textAt.constFind(key);
  return found == now.textAt.cend() ? std::nullopt : std::optional<ShownText>(now.texts[*found].text);
}

QStringList PaintedReader::groups() const { return view().groups; }

std::optional<int> PaintedReader::groupKey(const QString& name) const {
  // A group is known only while some shown button belongs to it, though its stored key outlives
  // it.
  if (name.isEmpty() || !view().members.contains(name)) return std::nullopt;
  return groupKeys_.value(name);
}

std::optional<QString> PaintedReader::groupName(int key) const {
  const auto found = groupNames_.constFind(key);
  if (found == groupNames_.cend() || !view().members.contains(*found)) return std::nullopt;
  return *found;
}

// Until then changes only reset the cache and bump the revision; nothing is told.
void PaintedReader::startWatching() { watched_ = true; }

void PaintedReader::contentChanged() {
  view_.reset();
  ++revision_;
  if (host_) host_->contentChanged();
  // tellPosted_ keeps to one queued tell however many changes come in the same turn.
  if (!watched_ || tellPosted_ || !readersListen()) return;
  tellPosted_ = true;
  // Queued, the tell runs after the current event, once the widget has settled.
  QMetaObject::invokeMethod(this, &PaintedReader::tellChanges, Qt::QueuedConnection);
}

void PaintedReader::rowsChanged() {
  rowsChangePending_ = true;
  contentChanged();
}

void PaintedReader::tellChanges() {
  tellPosted_ = false;
  // Each condition is checked again, since any may have changed between the post and the run.
  if (!watched_ || !widget_ || !readersListen()) return;
  view_.reset();
  ++revision_;
  auto now = std::make_unique<AccessibleSnapshot>(accessibleSnapshot(*this));
  // The first tell only records the snapshot as the baseline; nothing is sent.
  const bool first = !told_;
  if (!first && now->items != told_->items) sendAccessibleChanges(widget_, *told_, *now);
  told_ = std::move(now);
  if (rows()) tellRows(first);
}

// A list's rows are told as Qt's item views tell of a model that changed:
// one reset, whatever their number, and the selection that moved.
void PaintedReader::tellRows(bool first) {
  const std::optional<int> selected = selectedListItem();
  if (first) {
    // The first time, the selection is only noted and any pending rows change is dropped.
    rowsChangePending_ = false;
    selectedTold_ = selected;
    return;
  }
  // Any number of row changes since the last tell make a single reset.
  if (std::exchange(rowsChangePending_, false)) sendRowsChanged(widget_);
  // selectedTold_ takes the new selection while the event gets the old one and the new one.
  if (selected != selectedTold_) sendSelectionMoved(widget_, std::exchange(selectedTold_, selected), selected);
}

void PaintedReader::focusMoved() {
  if (!watched_ || !widget_ || !readersListen()) return;
  // Readers hear of the button (a page that changed with it) before its focus.
  tellChanges();
  sendFocus(widget_);
}

void PaintedReader::announce(const QString& text, Spoken spoken) {
  // A whole text is only stripped of extra whitespace; anything else goes through spokenMessage.
  announcement_ = spoken == Spoken::whole ? text.simplified() : spokenMessage(text);
  if (widget_ && !announcement_.isEmpty()) ApplicationAccessible::noteAnnouncer(widget_);
  // A reader that has not looked at this widget yet (a toast layer) still
  // hears it: the widget's interface is made now, which starts the watch.
  if (!watched_ && widget_ && QAccessible::isActive()) QAccessible::queryAccessibleInterface(widget_);
  // An empty text still replaces the stored announcement but tells readers nothing.
  if (!watched_ || !widget_ || text.isEmpty()) return;
  // What changed with the announcement (a focus that moved with it) is told first.
  if (host_) host_->contentChanged();
  tellChanges();
  sendAnnouncement(widget_);
}

}  // namespace murmela
