#include "mbus/io/scan_decode.h"

#include <QMetaObject>
#include <QTimer>

#include "mbus/io/serial_scan_transport.h"
#include "mbus/io/udp_scan_transport.h"

namespace tess::mbus {
namespace {

// Longest wait between cycles, so that Stop and Abort are seen while a long time-out runs.
constexpr std::int64_t kMaxWaitMs = 40;

} // namespace

ScanWorker::ScanWorker(std::shared_ptr<ScanSharedState> state) : m_state(std::move(state)) {
  m_timer = new QTimer(this);
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, &ScanWorker::cycle);
}

ScanWorker::~ScanWorker() {
  if (m_engine && m_engine->FInScan()) {
    m_engine->Abort_Scan();
    m_engine->run();
  }
  m_engine.reset();
  m_transport.reset();
}

// Answers wake the engine through the event loop, never from inside the socket's own signal:
// the engine may close and delete the socket in that cycle.
void ScanWorker::start(const ScanSettings& settings) {
  m_engine.reset();
  if (settings.Select_Hardware == SelectHardware::shEthernet) {
    auto udp = std::make_unique<UdpScanTransport>();
    connect(udp.get(), &UdpScanTransport::answerArrived, this, &ScanWorker::cycle,
            Qt::QueuedConnection);
    m_transport = std::move(udp);
  } else {
    auto serial = std::make_unique<SerialScanTransport>(m_clock);
    connect(serial.get(), &SerialScanTransport::answerArrived, this, &ScanWorker::cycle,
            Qt::QueuedConnection);
    m_transport = std::move(serial);
  }
  m_engine = std::make_unique<ScanEngine>(*m_transport, m_clock);
  {
    std::lock_guard lock(m_state->mutex);
    m_state->error.clear();
  }
  m_engine->setPositionReport([this](const ScanPosition& p) {
    emit position(p.kind, p.address, p.depth, QString::fromStdString(p.mask), p.found);
  });
  m_engine->Start_Scan(settings, [this](int event, std::int64_t value, int found, int kind) {
    if (m_callback) m_callback(event, value, found, kind);
    emit progress(event, static_cast<qint64>(value), found, kind);
  });
  cycle();
}

void ScanWorker::cycle() {
  if (!m_engine) return;
  if (m_state->abort) m_engine->Abort_Scan();
  if (m_state->stop) m_engine->Stop_Scan();
  const std::int64_t next = m_engine->run();
  if (m_engine->FInScan()) {
    const std::int64_t wait = std::clamp<std::int64_t>(next - m_clock.nowMs(), 0, kMaxWaitMs);
    m_timer->start(static_cast<int>(wait));
    return;
  }
  m_timer->stop();
  const int result = m_engine->FResult();
  {
    std::lock_guard lock(m_state->mutex);
    m_state->slaves = m_engine->slaves();
    m_state->error = m_engine->lastError();
  }
  m_state->result = result;
  m_engine.reset();
  m_transport.reset();
  m_state->inScan = false;
  emit finished(result);
}

TMBusScanDecode::TMBusScanDecode(QObject* parent)
    : QObject(parent), m_state(std::make_shared<ScanSharedState>()) {
  m_worker = new ScanWorker(m_state);
  m_worker->moveToThread(&m_thread);
  connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  connect(m_worker, &ScanWorker::progress, this, &TMBusScanDecode::Update_Slave_List,
          Qt::QueuedConnection);
  connect(m_worker, &ScanWorker::position, this, &TMBusScanDecode::scanPosition,
          Qt::QueuedConnection);
  connect(m_worker, &ScanWorker::finished, this, &TMBusScanDecode::scanFinished,
          Qt::QueuedConnection);
  m_thread.setObjectName(QStringLiteral("TR_ScanDecode"));
  m_thread.start();
}

TMBusScanDecode::~TMBusScanDecode() {
  m_state->abort = true;
  m_thread.quit();
  m_thread.wait();
}

bool TMBusScanDecode::Start_Scan(const ScanSettings& settings, UpdateSlaveList callback) {
  bool expected = false;
  if (!m_state->inScan.compare_exchange_strong(expected, true)) return false;
  m_state->stop = false;
  m_state->abort = false;
  m_state->result = kResultRunning;
  ScanWorker* worker = m_worker;
  QMetaObject::invokeMethod(
      worker,
      [worker, settings, callback = std::move(callback)]() mutable {
        worker->m_callback = std::move(callback);
        worker->start(settings);
      },
      Qt::QueuedConnection);
  return true;
}

void TMBusScanDecode::Stop_Scan() {
  m_state->stop = true;
  QMetaObject::invokeMethod(m_worker, &ScanWorker::cycle, Qt::QueuedConnection);
}

void TMBusScanDecode::Abort_Scan() {
  m_state->abort = true;
  QMetaObject::invokeMethod(m_worker, &ScanWorker::cycle, Qt::QueuedConnection);
}

std::string TMBusScanDecode::lastError() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->error;
}

std::vector<TSlave_MBus> TMBusScanDecode::slaves() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->slaves;
}

void TMBusScanDecode::clearSlaves() {
  std::lock_guard lock(m_state->mutex);
  m_state->slaves.clear();
}

} // namespace tess::mbus
