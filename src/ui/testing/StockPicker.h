#pragma once

#include "data/ContactSummary.h"

#include <QLineEdit>
#include <QList>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QWidget>

namespace murmela {

// Qt's own list of the same chats, nothing of Murmela's: a filter field over
// a list view of their names (a proxy model filtering as the field changes),
// the size of the picker's window. What the picker's keys cost is set beside
// what the same keys cost here.
class StockPicker : public QWidget {
 public:
  explicit StockPicker(const QList<ContactSummary>& contacts);

  QLineEdit* field() const { return field_; }
  QListView* list() const { return list_; }

 private:
  QStandardItemModel model_;
  QSortFilterProxyModel filter_;
  QLineEdit* field_ = nullptr;
  QListView* list_ = nullptr;
};

}  // namespace murmela
