#include "mbus/scan_engine.h"

#include "mbus/mbus_decoder.h"
#include "mbus/messages.h"

#include <string>

namespace tess::mbus {
namespace {

constexpr int kLastPrimaryAddress = 250;
constexpr int kMaxDisableAttempts = 3;
constexpr int kKindPrimary = 1;
constexpr int kKindSecondary = 2;
// In analyzer mode a present gateway answers every frame ("NO_SLAVE" at least): this many
// silences in a row mean it is gone.
constexpr int kMaxSilences = 3;

} // namespace

ScanEngine::ScanEngine(ScanTransport& transport, ScanClock& clock)
    : m_transport(transport), m_clock(clock) {}

int ScanEngine::commandTimeoutMs() const {
  return m_settings.timing.commandTimeoutMs + m_settings.Add_TimeOut;
}

int ScanEngine::shortFrameTimeoutMs() const {
  const auto baud = static_cast<int>(m_settings.Baudrate ? m_settings.Baudrate : 2400);
  return 330000 / baud + 450 + m_settings.Add_TimeOut;
}

int ScanEngine::requestTimeoutMs() const {
  const auto baud = static_cast<int>(m_settings.Baudrate ? m_settings.Baudrate : 2400);
  return 3245000 / baud + 450 + m_settings.Add_TimeOut;
}

int ScanEngine::pauseMs() const {
  return m_settings.ScanType == ScanBy::saPrimaryAddress ? m_settings.timing.primaryPauseMs
                                                         : m_settings.timing.secondaryPauseMs;
}

bool ScanEngine::Start_Scan(const ScanSettings& settings, UpdateSlaveList callback) {
  if (m_inScan) return false;
  m_settings = settings;
  if (m_settings.Cut_After < 1) m_settings.Cut_After = 1;
  m_callback = std::move(callback);
  m_stop = false;
  m_abort = false;
  m_result = kResultRunning;
  m_error.clear();
  m_closing = false;
  m_disableAttempts = 0;
  m_pendingCompletionKind = 0;
  m_silences = 0;
  m_foreign = 0;
  m_selections = 0;
  m_inScan = true;

  std::string error;
  m_opened = m_transport.open(m_settings, error);
  if (!m_opened) {
    m_result = kResultFailed;
    m_error = error;
    finish();
    return true;
  }
  if (m_settings.Select_Hardware == SelectHardware::shEthernet)
    request(textCommand(kEnableAnalyzerCommand), 0, commandTimeoutMs(), Step::EnableAnalyzer);
  else
    beginScan();
  return true;
}

void ScanEngine::request(Bytes frame, int pauseMs, int timeoutMs, Step next) {
  m_frame = std::move(frame);
  m_timeoutMs = timeoutMs;
  m_step = next;
  m_pauseUntil = m_clock.nowMs() + pauseMs;
  m_phase = Phase::Pausing;
}

std::int64_t ScanEngine::run() {
  for (;;) {
    const std::int64_t now = m_clock.nowMs();
    if (m_phase == Phase::Idle) return now;
    if (m_abort) {
      // Abort leaves from any step, without a completion event.
      m_pendingCompletionKind = 0;
      if (!m_closing) {
        closing();
        continue;
      }
    }
    switch (m_phase) {
    case Phase::Idle: return now;
    case Phase::Pausing:
      if (now < m_pauseUntil) return m_pauseUntil;
      m_transport.discardAnswers();
      m_transport.send(m_frame);
      m_deadline = now + m_timeoutMs;
      m_phase = Phase::Waiting;
      break;
    case Phase::Waiting:
      if (auto answer = m_transport.takeAnswer()) {
        m_answer = std::move(answer);
      } else if (now >= m_deadline) {
        m_answer.reset();
      } else {
        return m_deadline;
      }
      m_phase = Phase::Ready;
      break;
    case Phase::Ready: {
      m_phase = Phase::Idle; // the handler sets the next request or ends
      const std::optional<Bytes> answer = std::move(m_answer);
      m_answer.reset();
      handle(m_step, answer);
      break;
    }
    }
  }
}

void ScanEngine::handle(Step step, const std::optional<Bytes>& answer) {
  const bool scanStep = step != Step::None && step != Step::EnableAnalyzer &&
                        step != Step::SetLine && step != Step::Disable;
  if (scanStep && m_settings.Select_Hardware == SelectHardware::shEthernet) {
    m_silences = answer ? 0 : m_silences + 1;
    if (m_silences >= kMaxSilences) {
      fail(msg::kGatewaySilent);
      return;
    }
  }
  // Data that is not M-Bus is no meter and no collision; a gateway that keeps sending it is
  // broken, or is no such gateway.
  if (scanStep && answer && !isNoSlave(*answer)) {
    m_foreign = isMBusData(*answer) ? 0 : m_foreign + 1;
    if (m_foreign >= kMaxForeignAnswers) {
      fail(msg::kGatewayNotMbus);
      return;
    }
  } else if (scanStep && answer) {
    m_foreign = 0;
  }
  switch (step) {
  case Step::None: return;
  case Step::EnableAnalyzer:
    if (answer && isText(*answer, kEnableAnalyzerAnswer))
      request(setLineCommand(m_settings.Baudrate, m_settings.parity), 0, commandTimeoutMs(),
              Step::SetLine);
    else
      fail(msg::kAnalyzerNotEnabled);
    return;
  case Step::SetLine:
    if (answer && isText(*answer, kSetLineAnswer))
      beginScan();
    else
      fail(msg::kLineNotSet);
    return;
  case Step::PrimaryInitialNke:
    m_address = 0;
    primaryAddress();
    return;
  case Step::PrimaryReset: primaryAfterReset(); return;
  case Step::PrimaryNke: primaryRequestTelegram(); return;
  case Step::PrimaryTelegram:
    if (answer && isValidLongTelegram(*answer)) {
      if (storeTelegram(*answer))
        primaryNext(true);
      else
        primaryRequestTelegram();
    } else {
      // A meter whose first telegram was read stays found when a later one fails.
      primaryNext(m_framesRead > 0);
    }
    return;
  case Step::SecondaryNkeFD: secondaryAfterNkeFD(); return;
  case Step::SecondaryReset: secondaryAfterReset(); return;
  case Step::SecondaryNkeFF:
    m_digits.fill(-1);
    m_level = 0;
    secondaryRaise();
    return;
  case Step::SecondarySelect:
    if (!answer || isNoSlave(*answer) || !isMBusData(*answer)) {
      secondaryRaise();
    } else if (isAck(*answer)) {
      m_framesRead = 0;
      secondaryRequestTelegram();
    } else {
      secondaryDescend();
    }
    return;
  case Step::SecondaryTelegram:
    if (answer && isValidLongTelegram(*answer)) {
      if (storeTelegram(*answer))
        secondaryMeterDone(true);
      else
        secondaryRequestTelegram();
    } else if (m_framesRead > 0) {
      secondaryMeterDone(true);
    } else if (answer && isMBusData(*answer)) {
      secondaryDescend(); // an unreadable answer counts as a collision
    } else {
      secondaryRaise(); // time-out or no M-Bus data: resume at the same level
    }
    return;
  case Step::Disable:
    if (answer && isText(*answer, kDisableAnalyzerAnswer)) {
      finish();
    } else if (++m_disableAttempts < kMaxDisableAttempts) {
      request(textCommand(kDisableAnalyzerCommand), 0, commandTimeoutMs(), Step::Disable);
    } else {
      finish();
    }
    return;
  }
}

void ScanEngine::fail(std::string error) {
  m_result = kResultFailed;
  m_error = std::move(error);
  m_pendingCompletionKind = 0;
  closing();
}

void ScanEngine::beginScan() {
  m_scanStartMs = m_clock.nowMs();
  if (m_settings.ScanType == ScanBy::saPrimaryAddress) {
    report(1, 0, 0, kKindPrimary);
    request(sndNke(kBroadcastAddress), pauseMs(), shortFrameTimeoutMs(), Step::PrimaryInitialNke);
    return;
  }
  report(1, 0, 0, kKindSecondary);
  if (m_settings.Send_SND_NKE)
    request(sndNke(kSelectedAddress), pauseMs(), shortFrameTimeoutMs(), Step::SecondaryNkeFD);
  else
    secondaryAfterNkeFD();
}

// ---- primary scan ----

void ScanEngine::primaryAddress() {
  if (m_address > kLastPrimaryAddress || m_stop) {
    m_pendingCompletionKind = kKindPrimary;
    closing();
    return;
  }
  m_framesRead = 0;
  reportPosition();
  const auto a = static_cast<std::uint8_t>(m_address);
  if (m_settings.App_Reset)
    request(applicationReset(a, m_settings.Fix_C_Field), pauseMs(), shortFrameTimeoutMs(),
            Step::PrimaryReset);
  else
    primaryAfterReset();
}

void ScanEngine::primaryAfterReset() {
  if (m_settings.Send_SND_NKE)
    request(sndNke(static_cast<std::uint8_t>(m_address)), pauseMs(), shortFrameTimeoutMs(),
            Step::PrimaryNke);
  else
    primaryRequestTelegram();
}

void ScanEngine::primaryRequestTelegram() {
  const std::uint8_t c = reqUd2CField(m_framesRead, m_settings.Fix_C_Field);
  request(reqUd2(static_cast<std::uint8_t>(m_address), c), pauseMs(), requestTimeoutMs(),
          Step::PrimaryTelegram);
}

void ScanEngine::primaryNext(bool found) {
  report(2, m_address, found ? 1 : 0, kKindPrimary);
  ++m_address;
  primaryAddress();
}

// ---- secondary scan ----

void ScanEngine::secondaryAfterNkeFD() {
  if (m_settings.App_Reset)
    request(applicationReset(kBroadcastAddress, m_settings.Fix_C_Field), pauseMs(),
            shortFrameTimeoutMs(), Step::SecondaryReset);
  else
    secondaryAfterReset();
}

void ScanEngine::secondaryAfterReset() {
  request(sndNke(kBroadcastAddress), pauseMs(), shortFrameTimeoutMs(), Step::SecondaryNkeFF);
}

void ScanEngine::secondaryRaise() {
  if (m_stop) {
    closing(); // no completion event after Stop in a secondary scan
    return;
  }
  for (;;) {
    int& digit = m_digits[static_cast<std::size_t>(m_level)];
    ++digit; // a wildcard (-1) starts at 0
    if (digit <= 9) break;
    digit = -1;
    if (m_level == 0) {
      m_pendingCompletionKind = kKindSecondary;
      closing();
      return;
    }
    --m_level;
  }
  if (m_selections >= kMaxSecondarySelections) {
    fail(msg::scanStoppedAfter(kMaxSecondarySelections, "selections"));
    return;
  }
  if (m_clock.nowMs() - m_scanStartMs >= kMaxSecondaryScanMs) {
    fail(msg::scanStoppedAfter(kMaxSecondaryScanMs / 3600000, "hours"));
    return;
  }
  ++m_selections;
  reportPosition();
  request(secondarySelection(m_digits, m_settings.Fix_C_Field), pauseMs(), shortFrameTimeoutMs(),
          Step::SecondarySelect);
}

void ScanEngine::secondaryDescend() {
  // At the last digit a collision cannot be split further: treated as no meter.
  if (m_level < 7) {
    ++m_level;
    m_digits[static_cast<std::size_t>(m_level)] = -1;
  }
  secondaryRaise();
}

void ScanEngine::secondaryRequestTelegram() {
  const std::uint8_t c = reqUd2CField(m_framesRead, m_settings.Fix_C_Field);
  request(reqUd2(kSelectedAddress, c), m_settings.timing.secondaryPauseMs, requestTimeoutMs(),
          Step::SecondaryTelegram);
}

void ScanEngine::secondaryMeterDone(bool found) {
  if (found) report(2, m_currentId, 1, kKindSecondary);
  secondaryRaise();
}

bool ScanEngine::storeTelegram(std::span<const std::uint8_t> frame) {
  DecodedTelegram t = decodeTelegram(frame);
  if (m_framesRead == 0) {
    m_slaves.push_back(slaveFromTelegram(t));
    m_currentId = t.idNumber;
  }
  auto& vars = m_slaves.back().List_Var;
  vars.insert(vars.end(), std::make_move_iterator(t.records.begin()),
              std::make_move_iterator(t.records.end()));
  ++m_framesRead;
  return !t.moreRecords || m_framesRead >= m_settings.Cut_After;
}

// ---- closing ----

void ScanEngine::closing() {
  m_closing = true;
  if (m_settings.Select_Hardware == SelectHardware::shEthernet && m_opened) {
    m_disableAttempts = 0;
    request(textCommand(kDisableAnalyzerCommand), 0, commandTimeoutMs(), Step::Disable);
  } else {
    finish();
  }
}

void ScanEngine::finish() {
  if (m_opened) m_transport.close();
  m_opened = false;
  m_phase = Phase::Idle;
  m_step = Step::None;
  m_inScan = false;
  if (m_pendingCompletionKind != 0) report(3, 0, 0, m_pendingCompletionKind);
  m_pendingCompletionKind = 0;
}

void ScanEngine::reportPosition() {
  if (!m_position) return;
  ScanPosition p;
  p.found = static_cast<int>(m_slaves.size());
  if (m_settings.ScanType == ScanBy::saPrimaryAddress) {
    p.address = m_address;
  } else {
    p.kind = 2;
    p.depth = m_level + 1;
    for (const int d : m_digits)
      p.mask += d < 0 ? 'F' : static_cast<char>('0' + d);
  }
  try {
    m_position(p);
  } catch (...) {
    // Like the progress callback's, its exceptions are swallowed.
  }
}

void ScanEngine::report(int event, std::int64_t value, int found, int kind) {
  if (!m_callback) return;
  try {
    m_callback(event, value, found, kind);
  } catch (...) {
    // Exceptions of the progress callback are swallowed.
  }
}

} // namespace tess::mbus
