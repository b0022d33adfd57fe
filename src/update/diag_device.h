#pragma once
// What a Modbus master gateway does with the diagnostics commands, for the stand-in gateway and
// the tests: 1024 poll-enable bits, one error counter per poll and the transparent-mode flag.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "update/diag_codec.h"

namespace tess::diag {

class DiagDevice {
public:
  // The slave ID of each configured poll, poll 1 first (commands B5 act on these).
  explicit DiagDevice(std::vector<int> pollSlaves = {});

  // Applies one request; the reply to send, or nullopt when the device stays silent (write
  // commands, unknown codes, requests of the wrong length).
  std::optional<Bytes> handle(std::span<const std::uint8_t> request);

  // poll from 1 to kPollCount; others read false / 0 and are not written.
  bool disabled(int poll) const;
  void setDisabled(int poll, bool disabled);
  std::uint32_t errors(int poll) const;
  void setErrors(int poll, std::uint32_t count);
  bool transparent() const { return m_transparent; }
  void setTransparent(bool on) { m_transparent = on; }
  const std::vector<int>& pollSlaves() const { return m_slaves; }

private:
  std::vector<int> m_slaves;
  std::vector<bool> m_disabled;
  std::vector<std::uint32_t> m_errors;
  bool m_transparent = false;
};

} // namespace tess::diag
