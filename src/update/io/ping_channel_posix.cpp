#include "update/io/ping_channel.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "update/messages.h"
#include "update/ping_packet.h"

#if defined(__unix__) || defined(__APPLE__)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#define TESS_HAVE_ICMP_SOCKETS 1
#endif

namespace tess {
namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

#ifdef TESS_HAVE_ICMP_SOCKETS
int openSocket(int type) {
  const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
  if (fd < 0) return -1;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}
#endif

// Every channel of the process takes another identifier, so concurrent checks (and other
// programs' pings seen on a raw socket) are told apart.
std::uint16_t nextIdentifier() {
  static std::atomic<unsigned> counter{0};
#ifdef TESS_HAVE_ICMP_SOCKETS
  const unsigned base = static_cast<unsigned>(::getpid()) * 7919u;
#else
  const unsigned base = 0;
#endif
  return static_cast<std::uint16_t>(base + counter.fetch_add(1) * 104729u);
}

} // namespace

IcmpEchoChannel::IcmpEchoChannel(QObject* parent) : EchoChannel(parent) {}

IcmpEchoChannel::~IcmpEchoChannel() { close(); }

void IcmpEchoChannel::close() {
  delete m_notifier;
  m_notifier = nullptr;
#ifdef TESS_HAVE_ICMP_SOCKETS
  if (m_fd >= 0) ::close(m_fd);
#endif
  m_fd = -1;
  m_kind = Kind::None;
}

bool IcmpEchoChannel::open(QString* error) {
  close();
#ifdef TESS_HAVE_ICMP_SOCKETS
  m_fd = openSocket(SOCK_DGRAM);
  if (m_fd >= 0) {
    m_kind = Kind::Datagram;
  } else {
    const int datagramError = errno;
    m_fd = openSocket(SOCK_RAW);
    if (m_fd < 0) {
      const int rawError = errno;
      if (error)
        *error = QString::fromUtf8(msg::kNoIcmpSocket)
                     .arg(systemError(datagramError), systemError(rawError));
      return false;
    }
    m_kind = Kind::Raw;
  }
  m_identifier = nextIdentifier();
  m_notifier = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &IcmpEchoChannel::readReplies);
  return true;
#else
  if (error) *error = QString::fromUtf8(msg::kNoIcmpSockets);
  return false;
#endif
}

bool IcmpEchoChannel::send(std::uint32_t address, std::uint16_t sequence, QString* error) {
#ifdef TESS_HAVE_ICMP_SOCKETS
  if (m_fd < 0) {
    if (error) *error = QString::fromUtf8(msg::kIcmpSocketNotOpen);
    return false;
  }
  m_target = address;
  const std::vector<std::uint8_t> request = echoRequest(m_identifier, sequence);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address);
  ssize_t sent;
  do {
    sent = ::sendto(m_fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to),
                    sizeof to);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    if (error) *error = systemError(errno);
    return false;
  }
  return true;
#else
  Q_UNUSED(address);
  Q_UNUSED(sequence);
  if (error) *error = QString::fromUtf8(msg::kNoIcmpSocketsReason);
  return false;
#endif
}

void IcmpEchoChannel::readReplies() {
#ifdef TESS_HAVE_ICMP_SOCKETS
  std::array<std::uint8_t, 65536> buffer;
  for (;;) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      if (errno == EINTR) continue;
      return; // EAGAIN: all read; other errors end this round, the notifier calls again
    }
    // Only the device asked answers; a raw socket sees every ICMP message of the host.
    if (fromLength < sizeof from || from.sin_family != AF_INET ||
        ntohl(from.sin_addr.s_addr) != m_target)
      continue;
    const auto reply =
        parseEchoReply(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)),
                       m_kind == Kind::Raw);
    if (!reply) continue;
    // A datagram socket's identifier is chosen by the system, which also sorts replies for us.
    if (m_kind == Kind::Raw && reply->identifier != m_identifier) continue;
    emit replied(reply->sequence, reply->dataSize > 0);
  }
#endif
}

std::unique_ptr<EchoChannel> makeIcmpEchoChannel() { return std::make_unique<IcmpEchoChannel>(); }

} // namespace tess
