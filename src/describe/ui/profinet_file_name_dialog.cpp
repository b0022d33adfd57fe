/*
 * Shows a modal dialog at fixed pixel positions in which the user edits the middle part of a
 * three-part file name. The constructor places the widgets, connects the signals and then fills in
 * the texts; from then on each edit refreshes the preview through showFinalName. Preview and
 * result both come from composedName, so what is shown is what the caller gets. OK stores the name
 * only if the user part passes isValidUserPart, and a caller reads it after exec() returns.
 */
#include "describe/ui/profinet_file_name_dialog.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "describe/gsdml.h"
#include "shell/messages.h"
#include "shell/ui/app_context.h"
#include "shell/ui/message_service.h"

namespace tess {
namespace {

// Variants whose longer names need the user-part and date columns moved right.
bool wideLayout(Variant v) { return v == 25 || v == 26 || v == 29; }

// The language table has no entry for it.
const char* const kFinalNameCaption = "File name: ";

} // namespace

TFProfinetFileName::TFProfinetFileName(AppContext& context, const QString& fixedPart2,
                                       QWidget* parent)
    : QDialog(parent), m_context(context) {
  setObjectName(QStringLiteral("TFProfinetFileName"));
  setModal(true);
  const bool wide = wideLayout(context.variant());
  // Left edge of the date column, from which the other columns are measured. Both layouts leave
  // the date label 89 pixels: 550 - 457 - 4 and 540 - 447 - 4.
  const int fix2X = wide ? 457 : 447;
  setFixedSize(wide ? 550 : 540, 235);
  // The name row uses the small font of the original layout. A vendor name longer than the one
  // the columns were drawn for moves the user part right rather than cutting the fixed part.
  QFont small = font();
  // The width below is measured with this font, so the name row must be given the same one or the
  // fixed part could be cut.
  small.setPixelSize(11);
  const QString fixed1 = QString::fromStdString(gsdmlFixedPart1(context.variant()));
  const int fixed1Width = QFontMetrics(small).horizontalAdvance(fixed1) + 4;
  // With the narrow layout, a text of 150 pixels needs 16 + 154 + 4 = 174, so the column stays at
  // 179; one of 200 pixels moves it to 224. The cap at fix2X - 160 keeps the edit field at least
  // 152 pixels wide.
  const int userX = std::min(std::max(wide ? 189 : 179, 16 + fixed1Width + 4), fix2X - 160);

  // The dialog is the parent of each label and deletes it; the pointers kept in members do not own
  // anything.
  auto label = [this](const char* name, int x, int y, int w, int h) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    return l;
  };
  m_swCode = label("L_SW_Code", 16, 8, 300, 40);
  QFont big = m_swCode->font();
  big.setPixelSize(32);
  m_swCode->setFont(big);
  m_swCode->setStyleSheet(QStringLiteral("color: grey"));
  m_swCode->setText(context.softwareCode());
  m_subtitle = label("L_Subtitle", 16, 52, 500, 18);
  m_select = label("L_Select_Name", 16, 78, 500, 18);
  // Each column caption may use its column's whole width.
  m_fixCaption1 = label("L_Fixed_Part1", 16, 104, userX - 20, 18);
  m_userCaption = label("L_User_Part", userX, 104, fix2X - userX - 8, 18);
  m_fixCaption2 = label("L_Fixed_Part2", fix2X, 104, width() - fix2X - 4, 18);
  m_fix1 = label("L_XML_Fix1", 16, 126, userX - 20, 22);
  m_fix1->setText(fixed1);
  m_user = new QLineEdit(this);
  m_user->setObjectName(QStringLiteral("E_XML_User"));
  m_user->setGeometry(userX, 124, fix2X - userX - 8, 24);
  m_fix2 = label("L_XML_Fix2", fix2X, 126, width() - fix2X - 4, 22);
  m_fix2->setText(fixedPart2);
  // The casts give the list one element type, which two different widget classes would not.
  for (QWidget* w : {static_cast<QWidget*>(m_fix1), static_cast<QWidget*>(m_user),
                     static_cast<QWidget*>(m_fix2)})
    w->setFont(small);

  // The name exactly as it will be written, joined as the generator joins it.
  m_final = label("L_Final_Name", 16, 156, width() - 20, 18);
  m_final->setFont(small);
  m_final->setTextInteractionFlags(Qt::TextSelectableByMouse);
  connect(m_user, &QLineEdit::textChanged, this, &TFProfinetFileName::showFinalName);

  m_ok = new QPushButton(this);
  m_ok->setObjectName(QStringLiteral("Btn_OK"));
  m_ok->setGeometry(wide ? 330 : 320, 192, 100, 30);
  m_ok->setDefault(true);
  m_cancel = new QPushButton(this);
  m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  m_cancel->setGeometry(wide ? 440 : 430, 192, 100, 30);
  // OK goes to its own handler instead of accept(), so that a bad user part can keep the dialog
  // open.
  connect(m_ok, &QPushButton::clicked, this, &TFProfinetFileName::Btn_OK_Click);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  // A language change while the dialog is open replaces the captions only; the typed text and the
  // name parts stay.
  connect(&context, &AppContext::languageChanged, this, &TFProfinetFileName::Set_Lang);
  Set_Lang();
  // No textChanged has been emitted yet, so the first preview has to be made by hand.
  showFinalName();
  m_user->setFocus();
}

QString TFProfinetFileName::composedName() const {
  return QString::fromStdString(gsdmlFileName(
      m_fix1->text().toStdString(), m_user->text().toStdString(), m_fix2->text().toStdString()));
}

void TFProfinetFileName::showFinalName() {
  m_final->setText(QString::fromLatin1(kFinalNameCaption) + composedName());
}

void TFProfinetFileName::Set_Lang() {
  setWindowTitle(m_context.tr(188));
  m_subtitle->setText(m_context.tr(189));
  m_select->setText(m_context.tr(190));
  m_fixCaption1->setText(m_context.tr(191));
  m_userCaption->setText(m_context.tr(192));
  m_fixCaption2->setText(m_context.tr(193));
  m_ok->setText(m_context.tr(194));
  m_cancel->setText(m_context.tr(195));
}

// setText emits textChanged when the text differs, so a restored user part also updates the
// preview.
void TFProfinetFileName::setUserPart(const QString& text) { m_user->setText(text); }
QString TFProfinetFileName::userPart() const { return m_user->text(); }

bool TFProfinetFileName::isValidUserPart(const QString& text) {
  // Control characters below 0x20 and the nine listed characters are refused: "a/b" fails, "a_b"
  // passes. An empty text passes.
  for (const QChar ch : text)
    if (ch.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(ch)) return false;
  return true;
}

void TFProfinetFileName::Btn_OK_Click() {
  const QString user = m_user->text();
  if (!isValidUserPart(user)) {
    m_context.messages().error(this, QString::fromUtf8(msg::kBadUserPart));
    m_user->setFocus();
    return;
  }
  // Stored before accept(), which ends exec(). After a cancel or a refused text m_fileName is left
  // as it was.
  m_fileName = composedName();
  accept();
}

} // namespace tess
