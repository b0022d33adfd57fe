#include "mbus/telegram_log.h"

#include <algorithm>
#include <cstring>

#include "mbus/messages.h"

namespace tess::mbus {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string overlongText() { return msg::overlongLogLine(kMaxLogLineBytes); }

} // namespace

void TelegramLogReader::feed(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const void* nl = std::memchr(text.data() + i, '\n', text.size() - i);
    if (!nl) {
      const std::string_view rest = text.substr(i);
      if (m_overlong) return;
      if (m_partial.size() + rest.size() > kMaxLogLineChars) {
        m_overlong = true;
        m_partial.clear();
      } else {
        m_partial.append(rest);
      }
      return;
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data());
    const std::string_view part = text.substr(i, end - i);
    if (m_overlong || m_partial.size() + part.size() > kMaxLogLineChars) {
      badLine(overlongText());
    } else if (m_partial.empty()) {
      endLine(part);
    } else {
      m_partial.append(part);
      endLine(m_partial);
    }
    m_overlong = false;
    m_partial.clear();
    ++m_line;
    i = end + 1;
  }
}

void TelegramLogReader::finish() {
  if (m_overlong)
    badLine(overlongText());
  else if (!m_partial.empty())
    endLine(m_partial);
  m_overlong = false;
  m_partial.clear();
  emitPieces(true);
}

void TelegramLogReader::endLine(std::string_view line) {
  // A UTF-8 byte-order mark, as some editors write it, is no byte of the log.
  if (m_line == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    line.remove_prefix(kByteOrderMark.size());
  const std::size_t before = m_bytes.size();
  std::string_view word;
  switch (parseHexLine(line, m_bytes, kMaxLogLineBytes, word)) {
  case HexLine::Ok: break;
  case HexLine::BadWord:
    m_bytes.resize(before);
    badLine(msg::notAHexByte(std::string(word.substr(0, 16))));
    return;
  case HexLine::TooMany:
    m_bytes.resize(before);
    badLine(overlongText());
    return;
  }
  if (m_bytes.size() == before) return;
  m_lineStarts.emplace_back(before, m_line);
  emitPieces(false);
}

void TelegramLogReader::badLine(std::string error) {
  // A frame left open by the lines before cannot go on across this one.
  emitPieces(true);
  m_piece.kind = LogPiece::Kind::BadLine;
  m_piece.line = m_line;
  m_piece.offset = bytesRead();
  m_piece.bytes = {};
  m_piece.error = "line " + std::to_string(m_line) + ": " + std::move(error);
  m_sink(m_piece);
}

void TelegramLogReader::emitPieces(bool final) {
  const std::span<const std::uint8_t> s(m_bytes);
  std::size_t pos = 0;
  std::size_t lineIndex = 0;
  while (pos < s.size()) {
    if (!final && isOpenFrame(s, pos)) break;
    FrameSpan f = nextFramePiece(s, pos);
    if (!final && !f.isFrame) {
      // Bytes that are no frame end where a frame the next line may complete begins.
      const std::size_t tail = s.size() > 3 ? s.size() - 3 : 0;
      for (std::size_t k = std::max(pos + 1, tail); k < pos + f.size; ++k) {
        if (!isOpenFrame(s, k)) continue;
        f.size = k - pos;
        const bool frameStart =
            pos + 3 < s.size() && s[pos] == 0x68 && s[pos + 1] == s[pos + 2] && s[pos + 3] == 0x68;
        if (!frameStart)
          f.error = f.size == 1 && s[pos] == kAck ? msg::kAckNotTelegram : msg::kNotLongFrame;
        break;
      }
    }
    while (lineIndex + 1 < m_lineStarts.size() && m_lineStarts[lineIndex + 1].first <= pos)
      ++lineIndex;
    m_piece.kind = f.isFrame ? LogPiece::Kind::Frame : LogPiece::Kind::NotAFrame;
    m_piece.line = m_lineStarts.empty() ? m_line : m_lineStarts[lineIndex].second;
    m_piece.offset = m_offset + pos;
    m_piece.bytes = s.subspan(pos, f.size);
    m_piece.error = std::move(f.error);
    m_sink(m_piece);
    pos += f.size;
  }
  m_offset += pos;
  if (pos == s.size()) {
    m_bytes.clear();
    m_lineStarts.clear();
    return;
  }
  // The open frame stays, with the lines its bytes came from.
  m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(pos));
  std::vector<std::pair<std::size_t, std::size_t>> starts;
  for (std::size_t k = 0; k < m_lineStarts.size(); ++k) {
    const bool last = k + 1 == m_lineStarts.size() || m_lineStarts[k + 1].first > pos;
    if (m_lineStarts[k].first <= pos && !last) continue;
    starts.emplace_back(m_lineStarts[k].first <= pos ? 0 : m_lineStarts[k].first - pos,
                        m_lineStarts[k].second);
  }
  m_lineStarts = std::move(starts);
}

} // namespace tess::mbus
