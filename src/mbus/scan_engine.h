// The scan engine: finds the meters of a wired M-Bus through a gateway's analyzer mode (or a
// serial level converter) by primary or secondary address and decodes their telegrams. It is an
// explicit state machine driven through a transport and a clock: it never sleeps or blocks, so the
// same code runs on a worker thread against a socket and in tests against an emulated bus.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mbus/mbus_frames.h"
#include "mbus/mbus_types.h"

namespace tess::mbus {

enum class ScanBy { saPrimaryAddress, saSecondaryAddress };
enum class SelectHardware { shEthernet, shSerial };

// Pauses before each frame; the defaults are the scan's own.
struct ScanTiming {
  int primaryPauseMs = 500;
  int secondaryPauseMs = 800;
  int commandTimeoutMs = 1000;
};

struct ScanSettings {
  ScanBy ScanType = ScanBy::saPrimaryAddress;
  SelectHardware Select_Hardware = SelectHardware::shEthernet;
  std::string IP_Address;     // Ethernet target
  std::uint16_t port = 10000; // gateway analyzer port
  std::string ComPort;        // serial port device name
  std::uint32_t Baudrate = 2400;
  Parity parity = Parity::Even;
  bool App_Reset = false;
  bool Send_SND_NKE = false;
  int Cut_After = 3;
  FixedCField Fix_C_Field = FixedCField::None;
  int Add_TimeOut = 0; // 10000 with remote scan
  ScanTiming timing;
};

// Frames out, whole answers in. Implementations deliver one complete answer per takeAnswer().
class ScanTransport {
public:
  virtual ~ScanTransport() = default;
  // Opens the port or activates the socket; false with a reason on failure.
  virtual bool open(const ScanSettings& settings, std::string& error) = 0;
  virtual void close() = 0;
  // Drops answers that arrived before a new request ("the flag is cleared before each send").
  virtual void discardAnswers() = 0;
  virtual void send(std::span<const std::uint8_t> bytes) = 0;
  virtual std::optional<Bytes> takeAnswer() = 0;
};

class ScanClock {
public:
  virtual ~ScanClock() = default;
  virtual std::int64_t nowMs() const = 0;
};

// Progress events: (event, value, found, scan kind) as listed with the engine.
using UpdateSlaveList = std::function<void(int event, std::int64_t value, int found, int kind)>;

// Bounds of a secondary scan: a full segment of 250 meters, each separated at all eight digits,
// takes 250 x 8 x 10 selections; a search that needs more, or runs longer than a day, is not
// finding meters and stops.
inline constexpr int kMaxSecondarySelections = 25000;
inline constexpr std::int64_t kMaxSecondaryScanMs = std::int64_t{24} * 60 * 60 * 1000;
// Answers in a row that are not M-Bus data after which a scan stops.
inline constexpr int kMaxForeignAnswers = 3;

// Where a scan is, for a progress display; reported as each address or selection mask is tried.
struct ScanPosition {
  int kind = 1;     // 1 primary, 2 secondary
  int address = 0;  // primary: the address being tried, 0..250
  int depth = 0;    // secondary: the digit being raised, 1..8
  std::string mask; // secondary: the selection mask, "F" for a digit left open
  int found = 0;    // meters found so far
};
using ScanPositionReport = std::function<void(const ScanPosition&)>;

inline constexpr int kResultRunning = 1; // running or finished
inline constexpr int kResultFailed = 2;  // gateway (analyzer) not found, port not opened, or the
                                         // scan stopped: lastError() says why

class ScanEngine {
public:
  ScanEngine(ScanTransport& transport, ScanClock& clock);

  // False when a scan is already running.
  bool Start_Scan(const ScanSettings& settings, UpdateSlaveList callback);
  // Thread-safe requests: stop at the next meter or digit boundary; abort at the next cycle.
  void Stop_Scan() { m_stop = true; }
  void Abort_Scan() { m_abort = true; }
  // Called on the driving thread as each address or mask is tried.
  void setPositionReport(ScanPositionReport report) { m_position = std::move(report); }

  // Runs every step that can run now. Returns the clock time at which it needs to run again
  // (an arriving answer may make it able to go on earlier). Does nothing when idle.
  std::int64_t run();

  bool FInScan() const { return m_inScan; }
  int FResult() const { return m_result; }
  const std::string& lastError() const { return m_error; }
  // Meters found, in scan order; valid while the scan is not running, or on the driving thread.
  const std::vector<TSlave_MBus>& slaves() const { return m_slaves; }
  void clearSlaves() { m_slaves.clear(); }

  // Time-outs of the scan, ms after the send.
  int commandTimeoutMs() const;
  int shortFrameTimeoutMs() const;
  int requestTimeoutMs() const;

private:
  enum class Phase { Idle, Pausing, Waiting, Ready };
  enum class Step {
    None,
    EnableAnalyzer,
    SetLine,
    PrimaryInitialNke,
    PrimaryReset,
    PrimaryNke,
    PrimaryTelegram,
    SecondaryNkeFD,
    SecondaryReset,
    SecondaryNkeFF,
    SecondarySelect,
    SecondaryTelegram,
    Disable,
  };

  void request(Bytes frame, int pauseMs, int timeoutMs, Step next);
  void handle(Step step, const std::optional<Bytes>& answer);
  void fail(std::string error);
  void beginScan();
  void primaryAddress();
  void primaryAfterReset();
  void primaryRequestTelegram();
  void primaryNext(bool found);
  void secondaryAfterNkeFD();
  void secondaryAfterReset();
  void secondaryRaise();
  void secondaryDescend();
  void secondaryRequestTelegram();
  void secondaryMeterDone(bool found);
  // Stores a valid telegram; true when the meter has no more telegrams to read.
  bool storeTelegram(std::span<const std::uint8_t> frame);
  void closing();
  void finish();
  void report(int event, std::int64_t value, int found, int kind);
  void reportPosition();
  int pauseMs() const;

  ScanTransport& m_transport;
  ScanClock& m_clock;
  ScanSettings m_settings;
  UpdateSlaveList m_callback;
  ScanPositionReport m_position;

  std::atomic<bool> m_inScan{false};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_abort{false};
  std::atomic<int> m_result{kResultRunning};
  std::string m_error;

  Phase m_phase = Phase::Idle;
  Step m_step = Step::None;
  Bytes m_frame;
  std::int64_t m_pauseUntil = 0;
  std::int64_t m_deadline = 0;
  int m_timeoutMs = 0;
  std::optional<Bytes> m_answer;

  bool m_opened = false;
  bool m_closing = false;
  int m_disableAttempts = 0;
  int m_pendingCompletionKind = 0; // 0: no completion event to send
  int m_silences = 0;              // scan frames in a row without any answer (Ethernet)
  int m_foreign = 0;               // answers in a row that are not M-Bus data
  int m_selections = 0;            // secondary selections sent
  std::int64_t m_scanStartMs = 0;

  int m_address = 0;             // ID_Dev_Primary
  int m_framesRead = 0;          // Num_Frame_Read
  std::array<int, 8> m_digits{}; // Index_A .. Index_H, -1 = wildcard
  int m_level = 0;               // digit being raised, 0..7
  std::uint32_t m_currentId = 0;
  std::vector<TSlave_MBus> m_slaves;
};

} // namespace tess::mbus
