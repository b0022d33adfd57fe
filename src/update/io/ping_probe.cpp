#include "update/io/ping_probe.h"

namespace tess {

PresenceProbe::PresenceProbe(QObject* parent, ChannelFactory factory)
    : QObject(parent), m_factory(std::move(factory)) {
  m_slot.setSingleShot(true);
  m_slot.setTimerType(Qt::PreciseTimer);
  connect(&m_slot, &QTimer::timeout, this, &PresenceProbe::onSlotEnded);
}

PresenceProbe::~PresenceProbe() = default;

void PresenceProbe::start(const DeviceAddress& address) {
  cancel();
  m_address = address;
  m_channel = m_factory ? m_factory() : makeIcmpEchoChannel();
  QString error;
  if (!m_channel->open(&error)) {
    m_check.unavailable();
    end(error);
    return;
  }
  connect(m_channel.get(), &EchoChannel::replied, this, &PresenceProbe::onReplied);
  m_clock.start();
  m_check.start(0);
  sendAttempt();
}

void PresenceProbe::cancel() {
  m_slot.stop();
  if (m_check.running()) m_check.sendFailed();
  m_channel.reset();
}

void PresenceProbe::sendAttempt() {
  QString error;
  if (!m_channel->send(m_address.value(), m_check.sequence(), &error)) {
    m_check.sendFailed();
    end(error);
    return;
  }
  m_slot.start(m_check.timing().attemptMs);
}

void PresenceProbe::onReplied(std::uint16_t sequence, bool carriesData) {
  m_check.replied(sequence, carriesData);
  if (!m_check.running()) end(QString());
}

void PresenceProbe::onSlotEnded() {
  m_check.slotEnded(m_clock.elapsed());
  if (m_check.running())
    sendAttempt();
  else
    end(QString());
}

void PresenceProbe::end(const QString& detail) {
  m_slot.stop();
  // The channel may be the sender of the signal being handled: let it go after the handler.
  if (m_channel) m_channel.release()->deleteLater();
  if (const auto result = m_check.result()) emit finished(*result, detail);
}

} // namespace tess
