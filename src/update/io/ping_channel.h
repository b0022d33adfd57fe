#pragma once
// Sending ICMP echo requests and hearing the replies without blocking the window. On Linux an
// unprivileged ICMP datagram socket is used where the system allows it (net.ipv4.ping_group_range),
// else a raw socket when the program has the rights for it; otherwise the check cannot run. On
// Windows the system's ICMP service sends them, which needs no rights (ping_channel_windows.cpp).

#include <QObject>
#include <QString>
#include <cstdint>
#include <list>
#include <memory>

class QSocketNotifier;

namespace tess {

class EchoChannel : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  // False when this system does not let the program send echo requests (error says why).
  virtual bool open(QString* error) = 0;
  // Sends one request to the IPv4 address (first octet in the high byte). False when it cannot be
  // sent (error holds the system's reason).
  virtual bool send(std::uint32_t address, std::uint16_t sequence, QString* error) = 0;

signals:
  // An echo reply from the address of the last request.
  void replied(std::uint16_t sequence, bool carriesData);
};

class IcmpEchoChannel : public EchoChannel {
  Q_OBJECT
public:
  enum class Kind { None, Datagram, Raw };
  explicit IcmpEchoChannel(QObject* parent = nullptr);
  ~IcmpEchoChannel() override;

  bool open(QString* error) override;
  bool send(std::uint32_t address, std::uint16_t sequence, QString* error) override;
  Kind kind() const { return m_kind; }

private:
  void readReplies();
  void close();

  int m_fd = -1;
#ifdef _WIN32
  struct Pending; // one request in flight: its reply buffer and event
  void* m_icmp = nullptr;
  std::list<std::unique_ptr<Pending>> m_pending;
  void finish(Pending* request);
#endif
  Kind m_kind = Kind::None;
  std::uint16_t m_identifier = 0;
  std::uint32_t m_target = 0;
  QSocketNotifier* m_notifier = nullptr;
};

// The channel the update dialog uses unless a test gives another.
std::unique_ptr<EchoChannel> makeIcmpEchoChannel();

} // namespace tess
