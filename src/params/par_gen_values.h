#pragma once
// The values of the general parameters as the dialog holds them: one text per model key (the
// element name, or a key of its own for a value spread over several elements). Lists hold their
// 0-based index as decimal text, check boxes "1" or "0".

#include <map>
#include <string>

namespace tess {

class ParGenValues {
public:
  const std::string& get(const std::string& key) const;
  void set(const std::string& key, std::string value) { m_values[key] = std::move(value); }
  bool has(const std::string& key) const { return m_values.count(key) != 0; }
  // A check box: only "1" is on.
  bool flag(const std::string& key) const { return get(key) == "1"; }
  // A number as the checks read it: the text as an integer, -1 when it is not one.
  long long number(const std::string& key) const;
  // A list index; -1 when not a number.
  int index(const std::string& key) const { return static_cast<int>(number(key)); }

  const std::map<std::string, std::string>& all() const { return m_values; }
  bool operator==(const ParGenValues& o) const { return m_values == o.m_values; }

private:
  std::map<std::string, std::string> m_values;
};

} // namespace tess
