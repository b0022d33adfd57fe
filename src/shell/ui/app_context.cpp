#include "shell/ui/app_context.h"

namespace tess {

AppContext::AppContext(Variant variant, HomePaths home, MessageService& messages,
                       FileDialogService& fileDialogs, QObject* parent)
    : QObject(parent), m_variant(variant), m_home(std::move(home)), m_messages(messages),
      m_fileDialogs(fileDialogs) {}

void AppContext::setActive(const ActiveConfiguration& active) {
  m_active = active;
  m_files = projectFilePaths(m_variant, m_active);
  emit activeConfigurationChanged();
}

fs::path AppContext::filePath(ProjectFile file) const {
  const auto it = m_files.find(file);
  return it == m_files.end() ? fs::path() : it->second;
}

void AppContext::loadLanguage() {
  m_settings.language = tess::loadLanguage(m_lang, m_home.language(), m_settings.language);
  emit languageChanged();
}

void AppContext::changeLanguage(const std::string& language) {
  m_settings.language = language;
  loadLanguage();
}

QString AppContext::softwareCode() const { return QString::fromStdString(tess::softwareCode(m_variant)); }

QString AppContext::description() const {
  return QString::fromUtf8(variantInfo(m_variant).description);
}

} // namespace tess
