#pragma once
// The "." key in an address octet field moves the focus to the next octet field (IP 1 to 4, then
// mask 1 to 4, then gateway 1 to 4) instead of being typed.

#include <QObject>
#include <QWidget>
#include <vector>

namespace tess {

class OctetKeyFilter : public QObject {
public:
  OctetKeyFilter(std::vector<QWidget*> order, QObject* parent);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::vector<QWidget*> m_order;
};

} // namespace tess
