/*
 * Builds a fixed-size modal window that shows the current variant's description, codes, version,
 * logo and product link. The constructor creates the widgets once and formShow fills them from the
 * context, at the end of construction and again when the program shows the window. Clicks on the
 * logo, link activation and keys on the link all end in label4Click, which hands the address to a
 * replaceable opener.
 */
#include "shell/ui/about_dialog.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "build_settings.h"
#include "shell/messages.h"
#include "shell/ui/app_context.h"
#include "shell/variant_registry.h"
#include "shell/version_info.h"

namespace tess {

namespace {

constexpr QSize kLogoSize(128, 64);

// The window's fixed captions; the language table has no entries for them.
const char* const kDescriptionCaption = "Software Tesselator ";
const char* const kCodeCaption = "Software Code : ";
const char* const kVersionCaption = "Version :";
const char* const kDocumentCaption = "Document Code :";

QPixmap placeholderLogo(const QString& firm) {
  QPixmap pixmap(kLogoSize);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setPen(QColor(0x80, 0x80, 0x80));
  // Qt draws a rectangle's right and bottom lines one pixel beyond its size, so the frame is
  // shrunk by one to stay inside the picture.
  painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(pixmap.rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, firm);
  return pixmap;
}

QPixmap logoFromFile(const char* path, const QString& firm) {
  QPixmap pixmap;
  // A null or empty path, or a picture that does not load, falls through to a drawn box with the
  // firm's name. Scaling keeps the proportions, so the result may be smaller than the logo area in
  // one direction.
  if (path && *path && pixmap.load(QString::fromUtf8(path)))
    return pixmap.scaled(kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return placeholderLogo(firm);
}

} // namespace

QPixmap aboutLogo(int variant) {
  if (variant == 1018) return logoFromFile(build::kOemALogo, QString::fromUtf8(build::kOemAFirm));
  if (variant == 2004) return logoFromFile(build::kOemBLogo, QString::fromUtf8(build::kOemBFirm));
  // A vendor build adds its picture to the resources under this name.
  return logoFromFile(":/about/vendor_logo.png", QString::fromUtf8(build::kVendorName));
}

TFAbout::TFAbout(AppContext& context, QWidget* parent) : QDialog(parent), m_ctx(context) {
  setObjectName(QStringLiteral("TFAbout"));
  setWindowTitle(QStringLiteral("About..."));
  setModal(true);
  // The browser call sits behind a function object so that setUrlOpener can replace it.
  m_openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  m_logo = new QLabel(this);
  m_logo->setObjectName(QStringLiteral("Image_Logo"));
  m_logo->setFixedSize(kLogoSize);
  m_logo->setAlignment(Qt::AlignCenter);
  // QLabel has no clicked signal, so mouse releases on the logo are caught in eventFilter.
  m_logo->installEventFilter(this);

  auto caption = [this](const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text), this);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
  };
  auto value = [this](const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
  };
  m_description = value("L_Description");
  m_description->setWordWrap(true);
  m_code = value("L_Software_Code");
  m_version = value("L_Version");
  m_document = value("L_Document_Code");
  m_documentCaption = caption(kDocumentCaption);

  m_web = new QLabel(this);
  m_web->setObjectName(QStringLiteral("Label4"));
  m_web->setTextFormat(Qt::RichText);
  m_web->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With external links on, QLabel would open the address itself and not emit linkActivated,
  // bypassing label4Click and the opener.
  m_web->setOpenExternalLinks(false);
  // Reachable with Tab; Enter on the focused link opens it.
  m_web->setFocusPolicy(Qt::StrongFocus);
  m_web->installEventFilter(this);
  connect(m_web, &QLabel::linkActivated, this, [this] { label4Click(); });

  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setObjectName(QStringLiteral("Btn_OK"));
  // Enter presses this button unless the focused widget uses the key first, which is why the
  // link's keys are filtered.
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &TFAbout::accept);

  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(2);
  grid->addWidget(caption(kDescriptionCaption), 0, 0, Qt::AlignTop);
  grid->addWidget(m_description, 0, 1);
  grid->addWidget(caption(kCodeCaption), 1, 0);
  grid->addWidget(m_code, 1, 1);
  grid->addWidget(caption(kVersionCaption), 2, 0);
  grid->addWidget(m_version, 2, 1);
  grid->addWidget(m_documentCaption, 3, 0);
  grid->addWidget(m_document, 3, 1);
  grid->setColumnStretch(1, 1);

  m_dataFolder = new QLabel(this);
  m_dataFolder->setObjectName(QStringLiteral("L_Data_Folder"));
  m_dataFolder->setWordWrap(true);
  m_dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* top = new QHBoxLayout;
  top->addWidget(m_logo, 0, Qt::AlignTop);
  top->addLayout(grid, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_web);
  bottom->addStretch();
  bottom->addWidget(m_ok);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addLayout(top);
  layout->addWidget(m_dataFolder);
  layout->addStretch();
  layout->addLayout(bottom);
  // Comes last because formShow writes to the labels created above; it also gives the window its
  // texts and size before the first show.
  formShow();
}

// An empty function is accepted: label4Click tests it and then opens nothing.
void TFAbout::setUrlOpener(std::function<void(const QUrl&)> opener) {
  m_openUrl = std::move(opener);
}

void TFAbout::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example on restoring a minimized
  // window, and need no refill.
  if (!event->spontaneous()) formShow();
  QDialog::showEvent(event);
}

// Runs more than once on the same widgets, so each optional part has its visibility set in both
// directions rather than only hidden or only shown.
void TFAbout::formShow() {
  const Variant v = m_ctx.variant();
  const VariantInfo& info = variantInfo(v);
  m_description->setText(QString::fromUtf8(info.description));
  m_code->setText(QString::fromStdString(softwareCode(v)));
  m_version->setText(QString::fromUtf8(info.version));
  const auto document = documentCode(v);
  m_document->setText(document ? QString::fromStdString(*document) : QString());
  // Some variants may have no document code; caption and value are then hidden together so that no
  // caption stands alone.
  m_document->setVisible(document.has_value());
  m_documentCaption->setVisible(document.has_value());

  const HomePaths& home = m_ctx.home();
  m_dataFolder->setVisible(home.userDataFallback);
  if (home.userDataFallback)
    m_dataFolder->setText(QString::fromUtf8(msg::kNoWritableProgramFolder)
                              .arg(QString::fromStdString(home.home.string())));

  m_dataFolder->setToolTip(m_dataFolder->text());
  // The height is fixed, so the data folder note needs its own room: two text lines and 6 pixels.
  // At a line spacing of 15 that makes 148 + 30 + 6 = 184.
  setFixedSize(406, home.userDataFallback ? 148 + 2 * fontMetrics().lineSpacing() + 6 : 148);

  m_logo->setPixmap(aboutLogo(v));
  const bool vendor = hasVendorLink(v);
  // The hand cursor and the tool tip mark the logo as clickable, so they follow the same vendor
  // test that label4Click applies.
  m_logo->setCursor(vendor ? Qt::PointingHandCursor : Qt::ArrowCursor);
  m_logo->setToolTip(vendor ? QString::fromStdString(productPageLink(v)) : QString());
  m_web->setVisible(vendor);
  // Both strings are escaped because they are placed inside rich text, where a quote or an
  // ampersand in the address could break the tag.
  if (vendor)
    m_web->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(QString::fromStdString(productPageLink(v)).toHtmlEscaped(),
                            QString::fromUtf8(build::kWebAddress).toHtmlEscaped()));
}

void TFAbout::label4Click() {
  // The variant is tested here as well, since the logo's event filter is installed for variants
  // without a link too.
  if (hasVendorLink(m_ctx.variant()) && m_openUrl)
    m_openUrl(QUrl(QString::fromStdString(productPageLink(m_ctx.variant()))));
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_logo && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    label4Click();
    // Returning true ends the event here; other mouse buttons and other events take the default
    // path at the end.
    return true;
  }
  if (watched == m_web && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      label4Click();
      // Consuming the key keeps the label from activating the link a second time and keeps Enter
      // from reaching the dialog, where it could press OK and close the window.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

} // namespace tess
