#include "update/update_preview.h"

#include <algorithm>

#include "compiler/bank_folder.h"
#include "params/par_gen_descriptors.h"
#include "params/par_gen_rows.h"
#include "shell/configuration.h"
#include "update/messages.h"
#include "update/sent_banks.h"

namespace tess {

UpdatePreview previewUpdate(Variant variant, const std::filesystem::path& configFolder,
                            const LanguageTable& lang) {
  UpdatePreview out;
  const SentBanks kept = readSentBanks(configFolder);
  if (!kept.known) return out;
  out.lastDevice = kept.manifest.device;
  out.lastTime = kept.manifest.time;
  out.state = UpdatePreview::State::Trouble;
  if (!kept.error.empty()) {
    out.error = kept.error;
    return out;
  }
  CompileOptions options;
  options.trace = true;
  options.lang = &lang;
  const CompileResult now = compileConfiguration(loadConfiguration(variant, configFolder), options);
  if (!now.ok()) {
    out.error = now.error;
    return out;
  }
  if (now.output.banks.empty()) {
    out.error = msg::kNoBankFiles;
    return out;
  }
  const BankFolderRead before = readBankFolder(kept.folder, now.output, kept.manifest.files);
  if (!before.error.empty()) {
    out.error = before.error;
    return out;
  }
  const CompileResult fresh = newConfigurationLayout(variant);
  BankSide current{now.output.banks, true};
  out.changes = diffBanks(before.side, current, fresh.ok() ? &fresh.output : nullptr);
  out.state = out.changes.empty() ? UpdatePreview::State::Same : UpdatePreview::State::Changes;
  return out;
}

std::string previewHeading(const UpdatePreview& preview) {
  switch (preview.state) {
  case UpdatePreview::State::NoEarlier: return kNoEarlierUpdate;
  case UpdatePreview::State::Same: return "The device will receive the same banks as last time";
  case UpdatePreview::State::Changes:
    return "Changes since the last update to " + preview.lastDevice + ": " +
           std::to_string(preview.changes.size()) +
           (preview.changes.size() == 1 ? " field" : " fields");
  case UpdatePreview::State::Trouble:
    return "The changes since the last update to " + preview.lastDevice +
           " cannot be shown: " + preview.error;
  }
  return {};
}

std::string previewDeviceNote(const UpdatePreview& preview, const std::string& device) {
  if (preview.lastDevice.empty() || preview.lastDevice == device) return {};
  return "The last update went to " + preview.lastDevice + "; this one goes to " + device +
         ", which may hold other banks.";
}

std::string parameterCaption(Variant variant, const std::string& element,
                             const LanguageTable& lang) {
  std::string key;
  for (const ParamDescriptor* d : descriptorsFor(variant))
    if (element == d->element) {
      key = d->key();
      break;
    }
  if (key.empty()) return {};
  for (const GroupSpec* g : groupsFor(variant))
    for (const RowSpec* row : rowsFor(variant, g->objectName)) {
      if (std::find(row->keys.begin(), row->keys.end(), key) == row->keys.end()) continue;
      const int entry = rowCaption(*row, variant);
      std::string caption = entry >= 0 ? lang[entry] : row->fixedCaption;
      while (!caption.empty() && (caption.back() == ':' || caption.back() == ' '))
        caption.pop_back();
      return caption;
    }
  return {};
}

std::string previewLine(const BankChange& c, Variant variant, const LanguageTable& lang) {
  std::string line;
  const std::string caption = parameterCaption(variant, sourceParameter(c.source), lang);
  if (!caption.empty()) line = caption + ": ";
  switch (c.kind) {
  case ChangeKind::RowAdded: line += msg::kRowAdded; break;
  case ChangeKind::RowRemoved: line += msg::kRowRemoved; break;
  default:
    line += (c.oldBytes.empty() ? std::string("(none)") : changeValueText(c, false)) + " -> " +
            (c.newBytes.empty() ? std::string("(none)") : changeValueText(c, true));
  }
  line += "   (" + c.source + "; " + c.bank + " offset " + std::to_string(c.offset) + ")";
  return line;
}

} // namespace tess
