/*
 * Edits the program's settings on up to four tabs: language, internet and update check, advanced
 * functions, table behaviour. Each showing copies the settings into the controls through formShow,
 * and accept copies them back, so check box changes stay in the dialog until OK. The language is
 * the exception: langClick switches it at once through the context, and reject puts back only the
 * stored setting. The update check answers later through a signal, so showing, accepting,
 * rejecting and switching the internet off cancel one that is still running.
 */
#include "shell/ui/soft_options_dialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/io/version_check.h"
#include "shell/ui/app_context.h"
#include "shell/ui/dialog_header.h"
#include "shell/ui/message_service.h"
#include "shell/version_info.h"

namespace tess {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QString pathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// Fixed captions of the Software Settings page: the language table has no entries for them.
const char* const kSoftSettingsCaption = "Software Settings";
const char* const kJumpFieldText = "Jump into next field in the tables by pressing the Enter Key";
const char* const kAutoSizeText = "Enable Auto Size of Table Columns by Double Click";
const char* const kNoAdvanceFunctionsText =
    "The Advance Functions page (UDP diagnostics) is not part of this build yet.";

constexpr QSize kFlagSize(48, 32);

} // namespace

TFSoftOptions::TFSoftOptions(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_check(new VersionCheck(this)) {
  setObjectName(QStringLiteral("TFSoftOptions"));
  setModal(true);
  // The default action only shows a notice; setAdvanceFunctionsHandler replaces it.
  m_advanceHandler = [this](QWidget* owner) {
    m_ctx.messages().information(owner, QString::fromLatin1(kNoAdvanceFunctionsText));
  };
  m_openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  // The model code is smaller for the OEM edition B.
  m_header = new DialogHeader(m_ctx, this, m_ctx.variant() == 2004 ? 18 : 24);
  m_subtitle = new QLabel(this);
  m_subtitle->setObjectName(QStringLiteral("L_Title"));
  QFont titleFont = m_subtitle->font();
  titleFont.setBold(true);
  m_subtitle->setFont(titleFont);

  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PC_Options"));
  m_tsLanguage = buildLanguagePage();
  m_tsConnection = buildConnectionPage();
  m_tsAdvance = buildAdvancePage();
  m_tsSoftSettings = buildSoftSettingsPage();
  // The captions start empty because setLang, called at the end of the constructor, fills them.
  m_pages->addTab(m_tsLanguage, QString());
  m_pages->addTab(m_tsConnection, QString());
  m_pages->addTab(m_tsAdvance, QString());
  m_pages->addTab(m_tsSoftSettings, QString());
  const Variant v = m_ctx.variant();
  // The pages are built for each variant and merely hidden where they do not apply. That way
  // setLang, formShow and accept can use their controls without null checks, and the settings
  // behind a hidden page are written back as they were read.
  m_pages->setTabVisible(m_pages->indexOf(m_tsConnection), hasConnectionOptionsPage(v));
  m_pages->setTabVisible(m_pages->indexOf(m_tsAdvance), hasAdvancedFunctionsPage(v));
  m_pages->setTabVisible(m_pages->indexOf(m_tsSoftSettings), hasSoftwareSettingsPage(v));

  m_ok = new QPushButton(this);
  m_ok->setObjectName(QStringLiteral("Btn_OK"));
  m_ok->setDefault(true);
  m_cancel = new QPushButton(this);
  m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  connect(m_ok, &QPushButton::clicked, this, &TFSoftOptions::accept);
  connect(m_cancel, &QPushButton::clicked, this, &TFSoftOptions::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_header);
  layout->addWidget(m_subtitle);
  layout->addWidget(m_pages);
  layout->addLayout(buttons);
  // The dialog follows the layout's size hint and the user cannot resize it. Any control whose
  // hint changes would therefore make the whole window jump, which is why the pages pin widths and
  // keep the space of hidden controls.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The outcome is stored and not just displayed, so that setLang can word it again after a
  // language change.
  connect(m_check, &VersionCheck::finished, this, [this](bool newer) {
    m_checkResult = newer ? CheckResult::Newer : CheckResult::NotNewer;
    showCheckResult();
  });
  connect(&m_ctx, &AppContext::languageChanged, this, &TFSoftOptions::setLang);
  // Has to come last, because it writes to controls created throughout the constructor and the
  // page builders.
  setLang();
}

TFSoftOptions::~TFSoftOptions() = default;

QWidget* TFSoftOptions::buildLanguagePage() {
  // Created without a parent, as on the other pages; addTab in the constructor hands it to the tab
  // widget, which then owns it.
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TS_Language"));
  m_selected = new QLabel(page);
  m_selected->setObjectName(QStringLiteral("L_Selected_Language"));
  auto* grid = new QGridLayout;
  for (int i = 0; i < kLanguageSlotsPerPage; ++i) {
    auto* slot = new QToolButton(page);
    slot->setObjectName(QStringLiteral("Lang_%1").arg(i + 1));
    slot->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    slot->setAutoRaise(true);
    slot->setIconSize(kFlagSize);
    // One width whatever the name (a long one is shortened, whole in its tip), and the place
    // kept when a page has fewer languages: the dialog keeps its size from page to page.
    slot->setFixedWidth(110);
    QSizePolicy slotPolicy = slot->sizePolicy();
    slotPolicy.setRetainSizeWhenHidden(true);
    slot->setSizePolicy(slotPolicy);
    // Slots are numbered from 1 for langClick and in the object names, but from 0 in m_slots.
    connect(slot, &QToolButton::clicked, this, [this, i] { langClick(i + 1); });
    // Three slots to a row: index 4 goes to row 1, column 1.
    grid->addWidget(slot, i / 3, i % 3);
    m_slots[i] = slot;
  }
  m_previous = new QPushButton(page);
  m_previous->setObjectName(QStringLiteral("Btn_Previous"));
  m_next = new QPushButton(page);
  m_next->setObjectName(QStringLiteral("Btn_Next"));
  m_pageLabel = new QLabel(page);
  m_pageLabel->setObjectName(QStringLiteral("L_Page"));
  m_pageLabel->setAlignment(Qt::AlignCenter);
  connect(m_previous, &QPushButton::clicked, this, [this] { btnNextClick(-1); });
  connect(m_next, &QPushButton::clicked, this, [this] { btnNextClick(+1); });

  // Keep the row's place when Previous or Next is hidden.
  for (QPushButton* b : {m_previous, m_next}) {
    QSizePolicy policy = b->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    b->setSizePolicy(policy);
  }
  // Texts that change with the choice take the width they are given instead of setting it.
  for (QLabel* l : {m_selected, m_pageLabel})
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* nav = new QHBoxLayout;
  nav->addWidget(m_previous);
  nav->addWidget(m_pageLabel, 1);
  nav->addWidget(m_next);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(m_selected);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(nav);
  return page;
}

QWidget* TFSoftOptions::buildConnectionPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TS_Con_Options"));
  m_internet = new QCheckBox(page);
  m_internet->setObjectName(QStringLiteral("CB_Enable_Internet"));
  m_update = new QCheckBox(page);
  m_update->setObjectName(QStringLiteral("CB_Enable_Update"));
  m_checkUpdate = new QPushButton(page);
  m_checkUpdate->setObjectName(QStringLiteral("Btn_Check_Update"));
  m_checkLink = new QLabel(page);
  m_checkLink->setObjectName(QStringLiteral("LL_Check_Update"));
  m_checkLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // Clicks on the link then arrive at openLink, and so at the replaceable opener, instead of going
  // straight to the browser.
  m_checkLink->setOpenExternalLinks(false);
  connect(m_checkLink, &QLabel::linkActivated, this, &TFSoftOptions::openLink);
  // The check's answer appears beside its button without resizing the dialog: two lines are kept
  // for it whether shown or not.
  m_checkLink->setWordWrap(true);
  QSizePolicy linkPolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  linkPolicy.setRetainSizeWhenHidden(true);
  m_checkLink->setSizePolicy(linkPolicy);
  m_checkLink->setFixedHeight(2 * m_checkLink->fontMetrics().lineSpacing() + 4);
  // clicked is sent for the user's own changes but not for setChecked, so formShow has to call
  // updateCheckBox itself after loading the boxes.
  connect(m_internet, &QCheckBox::clicked, this, &TFSoftOptions::updateCheckBox);
  connect(m_update, &QCheckBox::clicked, this, &TFSoftOptions::updateCheckBox);
  connect(m_checkUpdate, &QPushButton::clicked, this, &TFSoftOptions::btnCheckUpdateClick);

  auto* checkRow = new QHBoxLayout;
  checkRow->addWidget(m_checkUpdate);
  checkRow->addWidget(m_checkLink, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(m_internet);
  layout->addWidget(m_update);
  layout->addLayout(checkRow);
  layout->addStretch();
  return page;
}

QWidget* TFSoftOptions::buildAdvancePage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TS_AdvanceFunctions"));
  m_advance = new QPushButton(page);
  m_advance->setObjectName(QStringLiteral("Btn_AdvanceFunctions"));
  // The handler is looked up at the click, so one set after construction takes effect. It gets
  // this dialog as the parent for any window it opens.
  connect(m_advance, &QPushButton::clicked, this, [this] {
    if (m_advanceHandler) m_advanceHandler(this);
  });
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(m_advance, 0, Qt::AlignLeft);
  layout->addStretch();
  return page;
}

QWidget* TFSoftOptions::buildSoftSettingsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TS_Soft_Settings"));
  m_jumpField = new QCheckBox(QString::fromLatin1(kJumpFieldText), page);
  m_jumpField->setObjectName(QStringLiteral("CB_Enable_Jump_Field"));
  m_autoSize = new QCheckBox(QString::fromLatin1(kAutoSizeText), page);
  m_autoSize->setObjectName(QStringLiteral("CB_Double_Click_Auto_Size"));
  // The four switches share the enabling rules' handler.
  connect(m_jumpField, &QCheckBox::clicked, this, &TFSoftOptions::updateCheckBox);
  connect(m_autoSize, &QCheckBox::clicked, this, &TFSoftOptions::updateCheckBox);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(m_jumpField);
  layout->addWidget(m_autoSize);
  layout->addStretch();
  return page;
}

// An empty function is allowed and leaves the button without effect.
void TFSoftOptions::setAdvanceFunctionsHandler(std::function<void(QWidget*)> handler) {
  m_advanceHandler = std::move(handler);
}

// Replaces the desktop's browser as the target of links; with an empty function openLink does
// nothing.
void TFSoftOptions::setUrlOpener(std::function<void(const QUrl&)> opener) {
  m_openUrl = std::move(opener);
}

void TFSoftOptions::showEvent(QShowEvent* event) {
  // A spontaneous show event comes from the window system, for instance when a minimised window is
  // restored. Reloading then would throw away changes the user has not yet confirmed.
  if (!event->spontaneous()) formShow();
  QDialog::showEvent(event);
}

// Resets the dialog to the stored settings, whatever the previous showing left behind. The
// language list and the language in use must be set before updateLangPage, which reads both.
void TFSoftOptions::formShow() {
  m_check->cancel();
  m_languages = createLangList(m_ctx.home().language());
  const Settings& s = m_ctx.settings();
  m_internet->setChecked(s.enableInternet);
  m_update->setChecked(s.enableUpdate);
  m_jumpField->setChecked(s.enableJumpFieldTables);
  m_autoSize->setChecked(s.doubleClickAutoSize);
  // Two copies are kept: the first follows each language the user picks, the second stays fixed so
  // that reject can restore it.
  m_languageInUse = s.language;
  m_languageAtShow = s.language;
  updateCheckBox();
  m_checkResult = CheckResult::None;
  m_checkLink->hide();
  m_pages->setCurrentWidget(m_tsLanguage);
  updateLangPage(1);
}

// Also runs while the dialog is open, when langClick changes the language. It therefore rewrites
// the texts built from current state too: the selected language, the page label and the result of
// the check.
void TFSoftOptions::setLang() {
  setWindowTitle(m_ctx.tr(51));
  m_subtitle->setText(m_ctx.tr(52));
  m_pages->setTabText(m_pages->indexOf(m_tsLanguage), m_ctx.tr(53));
  m_pages->setTabText(m_pages->indexOf(m_tsConnection), m_ctx.tr(54));
  m_pages->setTabText(m_pages->indexOf(m_tsAdvance), m_ctx.tr(855));
  m_pages->setTabText(m_pages->indexOf(m_tsSoftSettings),
                      QString::fromLatin1(kSoftSettingsCaption));
  m_previous->setText(m_ctx.tr(58));
  m_next->setText(m_ctx.tr(59));
  m_internet->setText(m_ctx.tr(60));
  m_update->setText(m_ctx.tr(61));
  m_checkUpdate->setText(m_ctx.tr(62));
  m_ok->setText(m_ctx.tr(63));
  m_cancel->setText(m_ctx.tr(64));
  m_advance->setText(m_ctx.tr(856));
  m_selected->setText(qs(selectedLanguageLabel(m_ctx.lang(), m_languageInUse)));
  m_pageLabel->setText(qs(languagePageLabel(m_ctx.lang(), m_page)));
  showCheckResult();
}

// Fills the slots for one page of languages. languagePage works out the page from the number of
// languages and the requested page, and the result stays in m_page, on which btnNextClick and
// langClick rely to interpret later clicks.
void TFSoftOptions::updateLangPage(int page) {
  m_page = languagePage(static_cast<int>(m_languages.size()), page);
  m_selected->setText(qs(selectedLanguageLabel(m_ctx.lang(), m_languageInUse)));
  m_pageLabel->setText(qs(languagePageLabel(m_ctx.lang(), m_page)));
  m_previous->setVisible(m_page.showPrevious);
  m_next->setVisible(m_page.showNext);
  for (int i = 0; i < kLanguageSlotsPerPage; ++i) {
    QToolButton* slot = m_slots[i];
    // With first 9 and count 2, slots 0 and 1 show languages 9 and 10, and the slots from 2 on are
    // hidden.
    if (i >= m_page.count) {
      slot->hide();
      continue;
    }
    const std::string name =
        languageNameOf(m_languages[static_cast<std::size_t>(m_page.first + i)]);
    slot->setText(qs(name));
    QPixmap flag;
    const auto flagPath = languageFlag(m_ctx.home().language(), name);
    // The buttons are reused from page to page, so a language without a loadable flag must have
    // its icon cleared, or it would show the flag of the language there before.
    if (!flagPath.empty() && flag.load(pathText(flagPath)))
      slot->setIcon(QIcon(flag.scaled(kFlagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
      slot->setIcon(QIcon());
    slot->show();
  }
}

// Steps outside the range are ignored: from page 2 of 3, +1 leads to page 3, and a further +1
// changes nothing.
void TFSoftOptions::btnNextClick(int direction) {
  if (direction > 0 && m_page.page < m_page.pageCount)
    updateLangPage(m_page.page + 1);
  else if (direction < 0 && m_page.page > 1)
    updateLangPage(m_page.page - 1);
}

void TFSoftOptions::langClick(int slot) {
  // Slot numbers start at 1, so with first 9, slot 2 means language 10. The check keeps the index
  // within the languages shown on this page.
  if (slot < 1 || slot > m_page.count) return;
  const std::string name =
      languageNameOf(m_languages[static_cast<std::size_t>(m_page.first + slot - 1)]);
  // Any answer but Yes leaves the language, the table and the label alone.
  if (!m_ctx.messages().ask(this, qs(languageChangeQuestion(m_ctx.lang(), m_languageInUse, name))))
    return;
  // The table is reloaded and every window follows at once; the setting is kept in memory only
  // and becomes permanent on OK. A file removed meanwhile leaves English in use.
  m_languageInUse = name;
  // The new name is stored beforehand because setLang, which languageChanged triggers, puts it
  // into the label. Afterwards it is read back from the settings, since the language really in use
  // may differ from the one asked for.
  m_ctx.changeLanguage(name);
  m_languageInUse = m_ctx.settings().language;
  m_selected->setText(qs(selectedLanguageLabel(m_ctx.lang(), m_languageInUse)));
}

// Derives what is enabled from the two connection boxes. Only the enabled state changes: a
// disabled update box keeps its tick, and accept saves it.
void TFSoftOptions::updateCheckBox() {
  const ConnectionControls c = connectionControls(m_internet->isChecked(), m_update->isChecked());
  m_update->setEnabled(c.updateAtStartEnabled);
  m_checkUpdate->setEnabled(c.checkNowEnabled);
  // Once the internet is no longer allowed, a check still on its way must not report.
  if (!c.checkNowEnabled) m_check->cancel();
}

void TFSoftOptions::btnCheckUpdateClick() {
  // A disabled button sends no clicks, but a direct call to this method would still get here.
  if (!m_checkUpdate->isEnabled()) return;
  // Removes the previous answer first, so that an old result is not taken for the new one while
  // the check is running.
  m_checkResult = CheckResult::None;
  showCheckResult();
  // Returns without a result; the finished signal connected in the constructor delivers it.
  m_check->start(m_ctx.variant());
}

void TFSoftOptions::showCheckResult() {
  switch (m_checkResult) {
  case CheckResult::None: m_checkLink->hide(); return;
  case CheckResult::Newer: {
    const QString target = qs(downloadPageLink(m_ctx.variant()));
    // The link needs rich text, so the address and the caption are both escaped: a character such
    // as & or < in either would otherwise be read as markup.
    m_checkLink->setTextFormat(Qt::RichText);
    m_checkLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(target.toHtmlEscaped(), m_ctx.tr(65).toHtmlEscaped()));
    break;
  }
  case CheckResult::NotNewer:
    // The format has to be set back, because the same label may have shown the link before. As
    // plain text, the message appears exactly as the table has it.
    m_checkLink->setTextFormat(Qt::PlainText);
    m_checkLink->setText(m_ctx.tr(66));
    break;
  }
  m_checkLink->show();
}

void TFSoftOptions::openLink(const QString& link) {
  if (m_openUrl) m_openUrl(QUrl(link));
}

// Copies the controls into the context's settings before closing, so that code continuing after
// the dialog already finds the new values. This changes them in memory; no file is written here.
void TFSoftOptions::accept() {
  m_check->cancel();
  Settings& s = m_ctx.settings();
  s.language = m_languageInUse;
  s.enableInternet = m_internet->isChecked();
  s.enableUpdate = m_update->isChecked(); // as checked, even while disabled
  s.enableJumpFieldTables = m_jumpField->isChecked();
  s.doubleClickAutoSize = m_autoSize->isChecked();
  QDialog::accept();
}

// The check boxes need no undoing, since only accept writes them to the settings and the next
// showing loads them again.
void TFSoftOptions::reject() {
  m_check->cancel();
  // Cancel keeps the texts of a language chosen meanwhile for this run, but the setting (what
  // is saved and loaded at the next start) stays the one the dialog opened with.
  m_ctx.settings().language = m_languageAtShow;
  m_languageInUse = m_languageAtShow;
  QDialog::reject();
}

} // namespace tess
