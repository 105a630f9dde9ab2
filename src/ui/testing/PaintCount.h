#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace murmela {

// Counts the paints a widget is asked for.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace murmela
