#pragma once
// The header every dialog shows: the software code in large grey letters and the description.

#include <QLabel>
#include <QWidget>

namespace tess {

class AppContext;

class DialogHeader : public QWidget {
  Q_OBJECT
public:
  // codePointSize: 24 for most dialogs; a few use 18 for the OEM edition B.
  DialogHeader(const AppContext& context, QWidget* parent, int codePointSize = 24);
  QLabel* code() const { return m_code; }
  QLabel* description() const { return m_desc; }

private:
  QLabel* m_code;
  QLabel* m_desc;
};

} // namespace tess
