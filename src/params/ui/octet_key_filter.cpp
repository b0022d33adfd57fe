#include "params/ui/octet_key_filter.h"

#include <QKeyEvent>
#include <algorithm>

namespace tess {

OctetKeyFilter::OctetKeyFilter(std::vector<QWidget*> order, QObject* parent)
    : QObject(parent), m_order(std::move(order)) {
  for (QWidget* w : m_order)
    w->installEventFilter(this);
}

bool OctetKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->text() != QStringLiteral(".")) return false;
  const auto it = std::find(m_order.begin(), m_order.end(), watched);
  // Focus as by Tab, so the next octet's text is selected for typing over.
  if (it != m_order.end() && it + 1 != m_order.end()) (*(it + 1))->setFocus(Qt::TabFocusReason);
  return true; // the dot is never typed
}

} // namespace tess
