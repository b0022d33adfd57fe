// Text and JSON forms of decoded telegrams, for the command line and logs.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "mbus/mbus_types.h"

namespace tess::mbus {

// A growing text buffer for reports of many telegrams: room is made in large steps and written
// through a pointer, so writing a character costs no check of its own.
class ReportBuffer {
public:
  std::string_view view() const { return {m_data.get(), m_size}; }
  std::size_t size() const { return m_size; }
  void clear() { m_size = 0; }
  // Room for n more characters at the end; write them there, then commit the new end.
  char* room(std::size_t n) {
    if (m_capacity - m_size < n) grow(n);
    return m_data.get() + m_size;
  }
  void commit(const char* end) { m_size = static_cast<std::size_t>(end - m_data.get()); }
  void append(std::string_view text) {
    char* p = room(text.size());
    std::memcpy(p, text.data(), text.size());
    commit(p + text.size());
  }

private:
  void grow(std::size_t n);

  std::unique_ptr<char[]> m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

// Header line and one line per record. Header fields the telegram did not carry are left out; an
// invalid telegram says so and why.
std::string telegramText(const DecodedTelegram& telegram);
void appendTelegramText(ReportBuffer& out, const DecodedTelegram& telegram);
// One JSON object on one line (no line break at the end): `valid` and `error` first, then the
// header fields (null when the telegram did not carry them) and the records.
std::string telegramJson(const DecodedTelegram& telegram);
// The same appended to out, so that a log's telegrams share one buffer.
void appendTelegramJson(ReportBuffer& out, const DecodedTelegram& telegram);
// A meter found by a scan: its header line and one line per record, as the result tree shows them.
std::string slaveText(const TSlave_MBus& slave);

} // namespace tess::mbus
