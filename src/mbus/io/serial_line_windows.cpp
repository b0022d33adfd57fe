// The serial line on the Win32 communications API. Reads do not block: the port's time-outs make
// ReadFile return what has arrived, and a short timer asks for it; the answer assembler's gap
// (20 ms and more) is far longer than the timer's period.
#include <windows.h>

#include <QTimer>
#include <algorithm>
#include <cwchar>

#include "mbus/io/serial_line.h"

namespace tess::mbus {

namespace {

std::string lastErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  QString s = n ? QString::fromWCharArray(text, static_cast<int>(n)).trimmed()
                : QStringLiteral("error %1").arg(code);
  if (text) LocalFree(text);
  return s.toStdString();
}

// COM10 and above are reachable only through the device namespace.
std::wstring devicePath(const QString& name) {
  QString path = name;
  if (!path.startsWith(QStringLiteral("\\\\.\\"))) path = QStringLiteral("\\\\.\\") + path;
  return path.toStdWString();
}

constexpr int kPollMs = 2;

} // namespace

struct SerialLine::Impl {
  HANDLE handle = INVALID_HANDLE_VALUE;
  QTimer* poll = nullptr;
  QByteArray received;
};

SerialLine::SerialLine(QObject* parent) : QObject(parent), m(std::make_unique<Impl>()) {
  m->poll = new QTimer(this);
  m->poll->setInterval(kPollMs);
  connect(m->poll, &QTimer::timeout, this, [this] {
    char buffer[4096];
    DWORD got = 0;
    bool any = false;
    while (m->handle != INVALID_HANDLE_VALUE &&
           ReadFile(m->handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      m->received.append(buffer, static_cast<qsizetype>(got));
      any = true;
      if (got < sizeof buffer) break;
    }
    if (any) emit readyRead();
  });
}

SerialLine::~SerialLine() { close(); }

bool SerialLine::open(const QString& name, std::int32_t baud, std::string& error) {
  close();
  HANDLE h = CreateFileW(devicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = lastErrorText(GetLastError());
    return false;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  bool ok = GetCommState(h, &dcb);
  if (ok) {
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fAbortOnError = FALSE;
    ok = SetCommState(h, &dcb);
  }
  if (ok) {
    // Reads return at once with what has arrived; writes give up after a second.
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.WriteTotalTimeoutConstant = 1000;
    ok = SetCommTimeouts(h, &t);
  }
  if (ok) ok = PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
  if (!ok) {
    error = lastErrorText(GetLastError());
    CloseHandle(h);
    return false;
  }
  m->handle = h;
  m->received.clear();
  m->poll->start();
  return true;
}

void SerialLine::close() {
  m->poll->stop();
  if (m->handle == INVALID_HANDLE_VALUE) return;
  CloseHandle(m->handle);
  m->handle = INVALID_HANDLE_VALUE;
}

bool SerialLine::isOpen() const { return m->handle != INVALID_HANDLE_VALUE; }

void SerialLine::write(std::span<const std::uint8_t> bytes) {
  if (m->handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(m->handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

QByteArray SerialLine::readAll() {
  QByteArray out;
  out.swap(m->received);
  return out;
}

std::vector<SerialPortChoice> serialPorts() {
  // Every DOS device named COMn; a port another program holds refuses to open.
  std::vector<wchar_t> names(65536);
  const DWORD n = QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
  std::vector<std::pair<int, QString>> found;
  for (const wchar_t* p = names.data(); n && *p; p += wcslen(p) + 1) {
    const QString name = QString::fromWCharArray(p);
    bool number = false;
    const int value = name.mid(3).toInt(&number);
    if (name.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive) && number)
      found.emplace_back(value, name.toUpper());
  }
  std::sort(found.begin(), found.end());
  std::vector<SerialPortChoice> out;
  for (const auto& [value, name] : found) {
    SerialPortChoice c{name, name, false};
    HANDLE h = CreateFileW(devicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD why = GetLastError();
      c.inUse = why == ERROR_ACCESS_DENIED || why == ERROR_SHARING_VIOLATION;
    } else {
      CloseHandle(h);
    }
    out.push_back(std::move(c));
  }
  return out;
}

} // namespace tess::mbus
