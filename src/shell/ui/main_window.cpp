#include "shell/ui/main_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "shell/ui/message_service.h"

namespace tess {

MainWindow::MainWindow(Variant variant, HomePaths home, MessageService& messages,
                       FileDialogService& fileDialogs, QWidget* parent)
    : QWidget(parent),
      m_context(new AppContext(variant, std::move(home), messages, fileDialogs, this)) {
  setObjectName(QStringLiteral("TFTesselatoreFirmWare"));
  registerAllSteps(m_steps);
  m_updateTimer = new QTimer(this);
  buildLayout();
}

MainWindow::~MainWindow() = default;

QPushButton* MainWindow::stepButton(Step step) const {
  const auto it = m_buttons.find(step);
  return it == m_buttons.end() ? nullptr : it->second;
}

void MainWindow::buildLayout() {}
void MainWindow::runStep(Step) {}
void MainWindow::updateSnmpSteps() {}
void MainWindow::setLang() {}
void MainWindow::saveSettings() {}
void MainWindow::setUpdateNotice(bool) {}
void MainWindow::showActiveConfiguration() {}
void MainWindow::createNewProject() {}
void MainWindow::openProject() {}
void MainWindow::closeEvent(QCloseEvent* event) { event->accept(); }
void MainWindow::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

} // namespace tess
