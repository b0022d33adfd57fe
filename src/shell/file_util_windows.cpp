// The file module on Windows: wide-character paths throughout, so that names in any script work
// whatever the system's 8-bit code page is.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "shell/file_util.h"

#include "shell/messages.h"

namespace tess {

namespace {

// The errno value of a system error, so that callers test the same codes on both platforms.
int errnoOf(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
  case ERROR_BAD_NETPATH: return ENOENT;
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
  case ERROR_WRITE_PROTECT: return EACCES;
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS: return EEXIST;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL: return ENOSPC;
  case ERROR_DIRECTORY: return EISDIR;
  default: return EIO;
  }
}

std::string reasonOf(DWORD error) { return std::strerror(errnoOf(error)); }

HANDLE openForReading(const std::filesystem::path& path) {
  // Backup semantics lets a folder open, so that it is told apart from a missing file.
  return ::CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// 0 for a regular file on a disk, else the errno value that refuses it (EINVAL: a pipe, a device).
int regularFileCode(HANDLE h) {
  if (::GetFileType(h) != FILE_TYPE_DISK) return EINVAL;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) return errnoOf(::GetLastError());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
  return 0;
}

} // namespace

bool readFileBytes(const std::filesystem::path& path, std::string& out, std::string* error) {
  auto fail = [&](HANDLE h, int code, const std::string& why) {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    if (error) *error = why;
    errno = code;
    return false;
  };
  const HANDLE h = openForReading(path);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    return fail(h, errnoOf(e), reasonOf(e));
  }
  const int kind = regularFileCode(h);
  if (kind == EINVAL) return fail(h, EINVAL, msg::kNotRegularFile);
  if (kind != 0) return fail(h, kind, std::strerror(kind));
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(h, &size)) {
    const DWORD e = ::GetLastError();
    return fail(h, errnoOf(e), reasonOf(e));
  }
  if (static_cast<unsigned long long>(size.QuadPart) > kMaxInputFileBytes)
    return fail(h, EFBIG, msg::tooLargeToRead(kMaxInputFileBytes));
  out.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < out.size()) {
    DWORD n = 0;
    if (!::ReadFile(h, out.data() + done, static_cast<DWORD>(out.size() - done), &n, nullptr)) {
      const DWORD e = ::GetLastError();
      return fail(h, errnoOf(e), reasonOf(e));
    }
    if (n == 0) return fail(h, EIO, std::strerror(EIO)); // the file shrank while being read
    done += n;
  }
  ::CloseHandle(h);
  return true;
}

InputStream::~InputStream() {
  if (m_owned && m_handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

bool InputStream::open(const std::filesystem::path& path, std::string* error) {
  if (path == L"-") {
    m_handle = reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_INPUT_HANDLE));
    m_owned = false;
    return true;
  }
  const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = reasonOf(::GetLastError());
    return false;
  }
  m_handle = reinterpret_cast<std::intptr_t>(h);
  m_owned = true;
  return true;
}

std::ptrdiff_t InputStream::read(char* data, std::size_t size, std::string* error) {
  DWORD n = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!::ReadFile(reinterpret_cast<HANDLE>(m_handle), data, want, &n, nullptr)) {
    // The writer closing its end of a pipe is the end of the input.
    const DWORD e = ::GetLastError();
    if (e == ERROR_BROKEN_PIPE) return 0;
    if (error) *error = reasonOf(e);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(n);
}

bool isReadableFile(const std::filesystem::path& path) {
  const HANDLE h = openForReading(path);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool regular = regularFileCode(h) == 0;
  ::CloseHandle(h);
  return regular;
}

bool canCreateFilesIn(const std::filesystem::path& dir) {
  const std::filesystem::path probe = dir / L".tesselator-write-probe";
  const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const bool written = ::WriteFile(h, "x", 1, &n, nullptr) && n == 1;
  ::CloseHandle(h);
  return written;
}

std::filesystem::path utf8Path(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int wide =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (wide <= 0) {
    // Not UTF-8: taken as bytes of the 8-bit code page, as the system's narrow calls would.
    const int ansi = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(ansi), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, w.data(), ansi);
    return std::filesystem::path(w);
  }
  std::wstring w(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, w.data(), wide);
  return std::filesystem::path(w);
}

std::string pathText(const std::filesystem::path& path) {
  const std::wstring& w = path.native();
  if (w.empty()) return {};
  const int size = static_cast<int>(w.size());
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), size, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, w.data(), size, s.data(), bytes, nullptr, nullptr);
  return s;
}

namespace file_detail {

std::string writeFlushedTemp(const std::filesystem::path& target, std::string_view bytes,
                             std::filesystem::path& temp) {
  static thread_local std::mt19937 rng{std::random_device{}()};
  temp = target;
  temp += L".tmp" + std::to_wstring(rng() % 1000000);
  const HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return msg::cannotCreateBeside(reasonOf(::GetLastError()), pathText(target));
  std::size_t done = 0;
  DWORD failure = ERROR_SUCCESS;
  while (done < bytes.size() && failure == ERROR_SUCCESS) {
    // WriteFile takes a 32-bit count: large contents go in pieces.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(h, bytes.data() + done, chunk, &n, nullptr))
      failure = ::GetLastError();
    else if (n == 0)
      failure = ERROR_WRITE_FAULT;
    else
      done += n;
  }
  if (failure == ERROR_SUCCESS && !::FlushFileBuffers(h)) failure = ::GetLastError();
  if (!::CloseHandle(h) && failure == ERROR_SUCCESS) failure = ::GetLastError();
  if (failure == ERROR_SUCCESS) return {};
  ::DeleteFileW(temp.c_str());
  return msg::cannotWrite(reasonOf(failure), pathText(target));
}

std::string replaceFile(const std::filesystem::path& temp, const std::filesystem::path& target) {
  // Write-through: the call returns once the new name is on the disk.
  if (::MoveFileExW(temp.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  return msg::cannotReplace(reasonOf(::GetLastError()), pathText(target));
}

// Folders have no flush of their own on Windows; MOVEFILE_WRITE_THROUGH covers the rename.
std::string flushFolder(const std::filesystem::path&) { return {}; }

void removeFile(const std::filesystem::path& path) { ::DeleteFileW(path.c_str()); }

} // namespace file_detail

} // namespace tess
