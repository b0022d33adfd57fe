/*
 * Asks for a name, has a configuration made from it and puts the result into the context as the
 * active one. OK runs the creator set by the caller, or createConfiguration when there is none;
 * both report failure as a non-empty message. The dialog closes as accepted only after success, so
 * a caller that sees Accepted can read the new configuration from the context.
 */
#include "shell/ui/new_project_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/app_context.h"
#include "shell/ui/dialog_header.h"
#include "shell/ui/message_service.h"

namespace tess {

NewProjectDialog::NewProjectDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_header(new DialogHeader(context, this)),
      m_title(new QLabel(this)), m_label(new QLabel(this)), m_name(new QLineEdit(this)),
      m_ok(new QPushButton(this)), m_cancel(new QPushButton(this)) {
  setObjectName(QStringLiteral("TFNew_Project"));
  m_title->setObjectName(QStringLiteral("L_Title"));
  m_label->setObjectName(QStringLiteral("L_New_Proj"));
  m_name->setObjectName(QStringLiteral("E_New_Proj"));
  m_ok->setObjectName(QStringLiteral("Btn_OK"));
  m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  QFont titleFont = m_title->font();
  titleFont.setBold(true);
  m_title->setFont(titleFont);
  m_label->setBuddy(m_name);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_header);
  layout->addWidget(m_title);
  layout->addWidget(m_label);
  layout->addWidget(m_name);
  layout->addStretch();
  layout->addLayout(buttons);
  setFixedSize(331, 162 + 60); // the header above the form's own 331 x 162 client area

  // Enter in the name field does what OK does: OK is the default button.
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &NewProjectDialog::okClicked);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  // A language change while the dialog exists rewrites its texts; the call below fills them the
  // first time.
  connect(&m_context, &AppContext::languageChanged, this, &NewProjectDialog::setLang);
  setLang();
}

void NewProjectDialog::setLang() {
  setWindowTitle(m_context.tr(38));
  m_title->setText(m_context.tr(39));
  m_label->setText(m_context.tr(40));
  m_ok->setText(m_context.tr(41));
  m_cancel->setText(m_context.tr(42));
}

// The dialog may be shown again, so each showing starts with an empty name and the cursor in its
// field.
void NewProjectDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_name->clear();
  m_name->setFocus();
}

// The name goes on exactly as typed, even when empty; whether it is acceptable is for the creator
// to say through its message.
void NewProjectDialog::okClicked() {
  ActiveConfiguration created;
  const std::string name = m_name->text().toStdString();
  const std::string message =
      m_creator ? m_creator(name, &created)
                : createConfiguration(m_context.home(), name, m_context.lang(), &created);
  if (!message.empty()) {
    m_context.messages().error(this, QString::fromStdString(message));
    // The dialog stays open with the typed name, which the user can correct and try again.
    return;
  }
  m_context.setActive(created);
  accept();
}

} // namespace tess
