// TMBusScanDecode: runs the scan engine on its own worker thread. The caller's thread starts,
// stops and aborts the scan and polls its state; progress reaches it as queued signals. Only
// atomics, a mutex-guarded result copy and queued calls cross between the threads.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

#include "mbus/scan_engine.h"

class QTimer;

namespace tess::mbus {

// What the worker publishes and the caller reads.
struct ScanSharedState {
  std::atomic<bool> inScan{false};
  std::atomic<bool> stop{false};
  std::atomic<bool> abort{false};
  std::atomic<int> result{kResultRunning};
  std::mutex mutex; // guards the fields below
  std::vector<TSlave_MBus> slaves;
  std::string error;
};

class ElapsedClock : public ScanClock {
public:
  ElapsedClock() { m_timer.start(); }
  std::int64_t nowMs() const override { return m_timer.elapsed(); }

private:
  QElapsedTimer m_timer;
};

// Lives on the worker thread.
class ScanWorker : public QObject {
  Q_OBJECT
public:
  explicit ScanWorker(std::shared_ptr<ScanSharedState> state);
  ~ScanWorker() override;

public slots:
  void start(const tess::mbus::ScanSettings& settings);
  void cycle();

signals:
  void progress(int event, qint64 value, int found, int kind);
  void position(int kind, int address, int depth, const QString& mask, int found);
  void finished(int result);

private:
  std::shared_ptr<ScanSharedState> m_state;
  ElapsedClock m_clock;
  std::unique_ptr<ScanTransport> m_transport;
  std::unique_ptr<ScanEngine> m_engine;
  QTimer* m_timer = nullptr;
  UpdateSlaveList m_callback;

  friend class TMBusScanDecode;
};

class TMBusScanDecode : public QObject {
  Q_OBJECT
public:
  explicit TMBusScanDecode(QObject* parent = nullptr);
  ~TMBusScanDecode() override;

  // False when a scan is already running. The callback, when given, runs on the worker thread.
  bool Start_Scan(const ScanSettings& settings, UpdateSlaveList callback = {});
  void Stop_Scan();
  void Abort_Scan();

  bool FInScan() const { return m_state->inScan; }
  int FResult() const { return m_state->result; }
  std::string lastError() const;
  // The meters of the last scan (a copy).
  std::vector<TSlave_MBus> slaves() const;
  void clearSlaves();

signals:
  // Update_Slave_List events, delivered on this object's thread.
  void Update_Slave_List(int event, qint64 value, int found, int kind);
  // Each address or secondary mask as it is tried (ScanPosition's fields).
  void scanPosition(int kind, int address, int depth, const QString& mask, int found);
  void scanFinished(int result);

private:
  std::shared_ptr<ScanSharedState> m_state;
  QThread m_thread;
  ScanWorker* m_worker = nullptr;
};

} // namespace tess::mbus
