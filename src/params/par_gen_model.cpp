/*
 * Converts between the texts in ParGen.xml and the model values, driven by the variant's
 * descriptors. Reading first fills in defaults and then overwrites them element by element, so
 * whatever the file lacks or spoils keeps a usable value. Writing walks the same descriptors and
 * turns the values back through storedText. An encoding therefore needs matching cases in
 * readParGenValues and storedText, or a saved file will not read back as it was.
 */
#include "params/par_gen_model.h"

#include <pugixml.hpp>
#include <sstream>

#include "params/par_gen_descriptors.h"
#include "shell/file_util.h"
#include "shell/text_util.h"

namespace tess {
namespace {

// newDef applies to a new configuration where the descriptor has one; otherwise def does. When
// several descriptors share a key, the last one's default stands.
ParGenValues defaults(Variant variant, bool newConfiguration) {
  ParGenValues v;
  for (const ParamDescriptor* d : descriptorsFor(variant)) {
    if (!d->hasKey()) continue;
    v.set(d->key(), newConfiguration && d->newDef ? d->newDef : d->def);
  }
  return v;
}

// A list index as stored: a number inside the list, else the default.
std::string readIndex(const ParamDescriptor& d, const std::string& text) {
  // Text that is not a number becomes -1 and fails the same check as a negative index. For CanBaud
  // with its ten items, "9" is kept and "10" gives the default.
  const long long n = toIntDef(text, -1);
  if (n < 0 || n >= listSize(d.list)) return d.def;
  return std::to_string(n);
}

// A shown text: trimmed and upper-cased, it selects the item it names; anything else the default.
std::string readShown(const ParamDescriptor& d, const std::string& text) {
  const std::string wanted = toUpper(trim(text));
  // Compares with the built-in texts, the same ones storedText writes. For CanBaud, " 125k "
  // becomes "125K" and gives "5".
  const auto items = listItems(d.list);
  for (size_t i = 0; i < items.size(); ++i)
    if (toUpper(items[i]) == wanted) return std::to_string(i);
  return d.def;
}

std::string storedText(const ParamDescriptor& d, const ParGenValues& v) {
  switch (d.encoding) {
  case Encoding::Text:
  case Encoding::Index: return v.get(d.key());
  case Encoding::Shown: {
    const auto items = listItems(d.list);
    const int i = v.index(d.key());
    // An index outside the list falls back to the default's text, so def must be a valid decimal
    // index for these records.
    return i >= 0 && i < static_cast<int>(items.size()) ? items[i] : items[std::stoi(d.def)];
  }
  case Encoding::Flag: return v.flag(d.key()) ? "1" : "0";
  // One version key spreads over several flag elements: with index 2 held, the element whose
  // versionIndex is 2 gets "1" and one with another index gets "0".
  case Encoding::VersionFlag: return v.index(d.key()) == d.versionIndex ? "1" : "0";
  case Encoding::Fixed: return d.def;
  case Encoding::Derived: return d.derive(v);
  }
  return {};
}

} // namespace

ParGenValues newConfigurationValues(Variant variant) {
  ParGenValues v = defaults(variant, true);
  // Readers run once all the defaults are in place; the null file tells them that there is nothing
  // to read.
  for (const ParamDescriptor* d : descriptorsFor(variant))
    if (d->reader) d->reader(nullptr, v);
  return v;
}

ParGenValues readParGenValues(Variant variant, const ParGenFile& file) {
  ParGenValues v = defaults(variant, false);
  for (const ParamDescriptor* d : descriptorsFor(variant)) {
    // A reader gets the whole file and the values so far, and runs even when the record's own
    // element is missing.
    if (d->reader) {
      d->reader(&file, v);
      continue;
    }
    const auto text = file.text(d->element);
    if (!text || !d->hasKey()) continue;
    switch (d->encoding) {
    case Encoding::Text: v.set(d->key(), *text); break;
    case Encoding::Index: v.set(d->key(), readIndex(*d, *text)); break;
    case Encoding::Shown: v.set(d->key(), readShown(*d, *text)); break;
    case Encoding::Flag: v.set(d->key(), *text == "1" ? "1" : "0"); break;
    case Encoding::VersionFlag:
      // Later version elements win.
      if (*text == "1") v.set(d->key(), std::to_string(d->versionIndex));
      break;
    // Their texts are worked out again on saving, so the file's content is ignored.
    case Encoding::Fixed:
    case Encoding::Derived: break;
    }
  }
  return v;
}

LoadedParGen loadParGen(Variant variant, const std::filesystem::path& path) {
  LoadedParGen out;
  const ParGenFile file = readParGenFile(path);
  out.exists = file.exists;
  out.wellFormed = file.wellFormed;
  // A file that exists but does not parse takes the first branch too, so it gets the def values
  // and not those of a new configuration.
  out.values = file.exists ? readParGenValues(variant, file) : newConfigurationValues(variant);
  return out;
}

std::string parGenXml(Variant variant, const ParGenValues& values) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Par_Gen");
  // Appended to the document and not to root, which puts the comment after the closing Par_Gen
  // tag.
  doc.append_child(pugi::node_comment)
      .set_value(("SW_VERSION = " + std::string(variantInfo(variant).version)).c_str());
  for (const ParamDescriptor* d : descriptorsFor(variant))
    root.append_child(d->element).text().set(storedText(*d, values).c_str());
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

bool writeParGen(const std::filesystem::path& path, Variant variant, const ParGenValues& values,
                 std::string* error) {
  return writeFileAtomic(path, parGenXml(variant, values), error);
}

} // namespace tess
