/*
 * Builds a plain Qt filter field over a list of the given chats. Typing sets a case-insensitive
 * fixed-string filter on a proxy that sits over a standard item model.
 */
#include "testing/StockPicker.h"

#include <QVBoxLayout>

namespace murmela {

StockPicker::StockPicker(const QList<ContactSummary>& contacts) {
  resize(390, 844);
  auto* layout = new QVBoxLayout(this);
  field_ = new QLineEdit(this);
  field_->setAccessibleName(QStringLiteral("Search contacts or handles"));
  list_ = new QListView(this);
  list_->setAccessibleName(QStringLiteral("Chats"));
  layout->addWidget(field_);
  layout->addWidget(list_);
  model_.setRowCount(static_cast<int>(contacts.size()));
  for (int row = 0; row < contacts.size(); ++row) {
    // Shows the display name, or the handle when there is none, with the handle as the tooltip.
    // The proxy filters on this shown text in column 0.
    auto* item = new QStandardItem(contacts[row].displayName.value_or(contacts[row].handle));
    item->setData(contacts[row].handle, Qt::ToolTipRole);
    model_.setItem(row, item);
  }
  filter_.setSourceModel(&model_);
  filter_.setFilterCaseSensitivity(Qt::CaseInsensitive);
  list_->setModel(&filter_);
  list_->setUniformItemSizes(true);
  // Makes the first row current, so the keys have a row to start from.
  list_->setCurrentIndex(filter_.index(0, 0));
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { filter_.setFilterFixedString(text); });
  field_->setFocus();
}

}  // namespace murmela
