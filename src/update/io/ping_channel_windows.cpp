// Echo requests through the Windows ICMP service (IcmpSendEcho2): no raw socket, no rights needed.
// Each request has its own reply buffer and event; Qt wakes the window when the event is set.

// The system headers need this order (winsock2 before windows, the IP helper after both).
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <QWinEventNotifier>
#include <array>

#include "update/io/ping_channel.h"

#include "update/messages.h"

namespace tess {

struct IcmpEchoChannel::Pending {
  HANDLE event = nullptr;
  std::uint16_t sequence = 0;
  std::vector<std::uint8_t> reply;
  QWinEventNotifier* notifier = nullptr;
};

namespace {

constexpr DWORD kReplyTimeoutMs = 4000;
constexpr std::size_t kPayloadSize = 32;

QString systemError(DWORD error) {
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const QString s = text ? QString::fromWCharArray(text).trimmed() : QString::number(error);
  ::LocalFree(text);
  return s;
}

} // namespace

IcmpEchoChannel::IcmpEchoChannel(QObject* parent) : EchoChannel(parent) {}

IcmpEchoChannel::~IcmpEchoChannel() { close(); }

void IcmpEchoChannel::close() {
  // Closing the service handle ends the requests in flight; only then are their buffers freed.
  if (m_icmp) ::IcmpCloseHandle(m_icmp);
  m_icmp = nullptr;
  for (const auto& p : m_pending) {
    delete p->notifier;
    ::CloseHandle(p->event);
  }
  m_pending.clear();
  m_kind = Kind::None;
}

bool IcmpEchoChannel::open(QString* error) {
  close();
  const HANDLE icmp = ::IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) {
    if (error) *error = QString::fromUtf8(msg::kIcmpUnavailable).arg(systemError(::GetLastError()));
    return false;
  }
  m_icmp = icmp;
  m_kind = Kind::Datagram;
  return true;
}

bool IcmpEchoChannel::send(std::uint32_t address, std::uint16_t sequence, QString* error) {
  if (!m_icmp) {
    if (error) *error = QString::fromUtf8(msg::kIcmpServiceNotOpen);
    return false;
  }
  m_target = address;
  auto request = std::make_unique<Pending>();
  request->sequence = sequence;
  request->event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!request->event) {
    if (error) *error = systemError(::GetLastError());
    return false;
  }
  request->reply.resize(sizeof(ICMP_ECHO_REPLY) + kPayloadSize + 8 + 64);
  std::array<std::uint8_t, kPayloadSize> payload;
  for (std::size_t i = 0; i < payload.size(); ++i)
    payload[i] = static_cast<std::uint8_t>(i + sequence);
  const DWORD sent =
      ::IcmpSendEcho2(m_icmp, request->event, nullptr, nullptr, ::htonl(address), payload.data(),
                      static_cast<WORD>(payload.size()), nullptr, request->reply.data(),
                      static_cast<DWORD>(request->reply.size()), kReplyTimeoutMs);
  if (sent == 0 && ::GetLastError() != ERROR_IO_PENDING) {
    const DWORD e = ::GetLastError();
    ::CloseHandle(request->event);
    if (error) *error = systemError(e);
    return false;
  }
  Pending* p = request.get();
  p->notifier = new QWinEventNotifier(p->event, this);
  connect(p->notifier, &QWinEventNotifier::activated, this, [this, p] { finish(p); });
  m_pending.push_back(std::move(request));
  return true;
}

void IcmpEchoChannel::finish(Pending* request) {
  const DWORD count =
      ::IcmpParseReplies(request->reply.data(), static_cast<DWORD>(request->reply.size()));
  const auto* replies = reinterpret_cast<const ICMP_ECHO_REPLY*>(request->reply.data());
  for (DWORD i = 0; i < count; ++i)
    // Only the device asked answers.
    if (replies[i].Status == IP_SUCCESS && ::ntohl(replies[i].Address) == m_target)
      emit replied(request->sequence, replies[i].DataSize > 0);
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if (it->get() != request) continue;
    request->notifier->setEnabled(false);
    request->notifier->deleteLater();
    ::CloseHandle(request->event);
    m_pending.erase(it);
    break;
  }
}

void IcmpEchoChannel::readReplies() {}

std::unique_ptr<EchoChannel> makeIcmpEchoChannel() { return std::make_unique<IcmpEchoChannel>(); }

} // namespace tess
