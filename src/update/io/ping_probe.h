#pragma once
// The presence check run on the event loop: echo requests through a channel, one per 400 ms slot,
// until two replies or 10 s. Nothing blocks; the result comes as a signal.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "update/io/ping_channel.h"
#include "update/ping_check.h"
#include "update/updater_address.h"

namespace tess {

class PresenceProbe : public QObject {
  Q_OBJECT
public:
  using ChannelFactory = std::function<std::unique_ptr<EchoChannel>()>;
  // Without a factory the probe uses ICMP sockets.
  explicit PresenceProbe(QObject* parent = nullptr, ChannelFactory factory = {});
  ~PresenceProbe() override;

  void setTiming(const PresenceTiming& timing) { m_check = PresenceCheck(timing); }
  void setChannelFactory(ChannelFactory factory) { m_factory = std::move(factory); }

  // Starts a check of the address; a running one is abandoned.
  void start(const DeviceAddress& address);
  // Stops without a result.
  void cancel();
  bool isRunning() const { return m_check.running(); }

signals:
  // detail: the system's reason for SendError and Unavailable, else empty.
  void finished(tess::PresenceResult result, const QString& detail);

private:
  void sendAttempt();
  void onReplied(std::uint16_t sequence, bool carriesData);
  void onSlotEnded();
  void end(const QString& detail);

  ChannelFactory m_factory;
  std::unique_ptr<EchoChannel> m_channel;
  PresenceCheck m_check;
  DeviceAddress m_address;
  QElapsedTimer m_clock;
  QTimer m_slot;
};

} // namespace tess
