#include "params/par_gen_values.h"

#include "shell/text_util.h"

namespace tess {

const std::string& ParGenValues::get(const std::string& key) const {
  static const std::string kEmpty;
  const auto it = m_values.find(key);
  return it == m_values.end() ? kEmpty : it->second;
}

long long ParGenValues::number(const std::string& key) const {
  const auto value = parseInteger(get(key));
  // Values beyond 32 bits are not numbers the device could take.
  if (!value || *value > 0x7FFFFFFFLL || *value < -0x80000000LL) return -1;
  return *value;
}

} // namespace tess
