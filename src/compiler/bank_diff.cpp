/*
 * Finds where two sets of bank images differ and names the differences by the configuration fields
 * behind the bytes. Banks are paired by file name and blocks by position; slot tables are then
 * aligned row by row, blocks of equal length compared byte by byte, and blocks of unequal length
 * matched by field source when both sides have notes. The routes append to one shared list, sorted
 * by offset within each bank, after which copied fields are renamed. Text output groups that list
 * through pointers into it, so the list must outlive the groups.
 */
#include "compiler/bank_diff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <unordered_map>

#include "shell/text_util.h"

namespace tess {

namespace {

// Differing bytes closer than this are one unexplained range.
constexpr std::size_t kRangeGap = 4;
// Above this many slot pairs the rows between equal ends are compared place by place.
constexpr std::size_t kMaxAlignCells = std::size_t{1} << 22;

// digits is the least number of hex digits after 0x: hex(10, 2) gives 0x0A. Callers that want bare
// digits cut the first two characters off.
std::string hex(std::uint64_t v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%0*llX", digits, static_cast<unsigned long long>(v));
  return buf;
}

// The notes of one block, found by the bytes they cover.
class NoteIndex {
public:
  NoteIndex() = default;
  // Keeps a pointer to notes, which must outlive the index. m_order holds positions in notes
  // sorted by offset; the sort is stable, so notes at the same offset keep the order in which they
  // were written, which at() passes on.
  explicit NoteIndex(const FieldNotes& notes) : m_notes(&notes) {
    m_order.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      // A note of width 0 covers no byte, so lookups by offset skip it and its slot does not count
      // as noted; firstOfSlot can still find it.
      if (notes[i].width == 0) continue;
      m_order.push_back(static_cast<std::uint32_t>(i));
      m_maxWidth = std::max<std::size_t>(m_maxWidth, notes[i].width);
      if (notes[i].slot >= 0) m_slots.push_back(notes[i].slot);
    }
    std::stable_sort(m_order.begin(), m_order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return notes[a].offset < notes[b].offset;
    });
    std::sort(m_slots.begin(), m_slots.end());
    m_slots.erase(std::unique(m_slots.begin(), m_slots.end()), m_slots.end());
  }
  bool empty() const { return m_order.empty(); }
  bool hasSlotNotes() const { return !m_slots.empty(); }
  bool slotNoted(int slot) const {
    return std::binary_search(m_slots.begin(), m_slots.end(), slot);
  }

  // The first note (not one merged into another) covering the block offset, else any.
  const FieldNote* covering(std::size_t at) const {
    if (!m_notes || m_order.empty()) return nullptr;
    // Finds the first note that begins after the offset. Each note that could cover the byte lies
    // before it, so the search walks backwards from there.
    auto it = std::upper_bound(m_order.begin(), m_order.end(), at,
                               [&](std::size_t v, auto i) { return v < (*m_notes)[i].offset; });
    const FieldNote* merged = nullptr;
    const FieldNote* best = nullptr;
    while (it != m_order.begin()) {
      --it;
      const FieldNote& n = (*m_notes)[*it];
      // Offsets only fall on the way back, so once the widest note would end at or before the
      // byte, no earlier note can reach it. With a widest note of 4 and byte 10, a note at offset
      // 6 ends the walk.
      if (n.offset + m_maxWidth <= at) break;
      if (n.offset + n.width <= at) continue;
      // A merged note is only the fallback. Among the others a narrower note replaces a wider one:
      // with a 4-byte field at 8 and a 1-byte note at 10, byte 10 gets the 1-byte note and byte 9
      // the field.
      if (n.merge)
        merged = &n;
      else if (!best || n.offset > best->offset || n.width < best->width)
        best = &n;
    }
    return best ? best : merged;
  }
  // The notes at exactly this place (the field and the bits merged into it).
  std::vector<const FieldNote*> at(std::size_t offset, std::size_t width) const {
    std::vector<const FieldNote*> out;
    // Relies on m_order being sorted by offset: jumps to the first note at this offset and stops
    // at the first one beyond it.
    auto it = std::lower_bound(m_order.begin(), m_order.end(), offset,
                               [&](auto i, std::size_t v) { return (*m_notes)[i].offset < v; });
    for (; it != m_order.end() && (*m_notes)[*it].offset == offset; ++it)
      if ((*m_notes)[*it].width == width) out.push_back(&(*m_notes)[*it]);
    return out;
  }
  // The first note of a slot, for naming its row.
  const FieldNote* firstOfSlot(int slot) const {
    if (!m_notes) return nullptr;
    // Goes through the notes in their original order and not by offset, so the first note written
    // for the slot gives the name.
    for (const FieldNote& n : *m_notes)
      if (n.slot == slot) return &n;
    return nullptr;
  }
  const FieldNotes* notes() const { return m_notes; }

private:
  // Borrowed, and null for a default-built index; the lookups treat that as having no notes.
  const FieldNotes* m_notes = nullptr;
  std::vector<std::uint32_t> m_order;
  std::vector<int> m_slots;
  // Bounds the backward walk in covering.
  std::size_t m_maxWidth = 0;
};

// Where a note index names bytes: span position p is block offset p + shift of that index.
struct Namer {
  // May be null or empty; span then goes on to the next namer.
  const NoteIndex* index;
  std::size_t shift;
};

// The rows a source names, outermost first: "M_Bus.xml node 2 (\"heat\")" and then
// "M_Bus.xml node 2 (\"heat\") variable 1" for a variable's field; "CAN_Rec_Frames.xml row 3
// (Receive_Frames)" for "CAN_Rec_Frames.xml row 3 (Receive_Frames) Cob_Id, Type".
std::vector<std::string> rowPrefixes(const std::string& source) {
  // Collects the end position of each numbered row word in the source; each end gives one prefix.
  std::vector<std::size_t> ends;
  for (const char* word : {" row ", " node ", " variable ", " entry "}) {
    const std::size_t len = std::strlen(word);
    for (std::size_t at = source.find(word); at != std::string::npos;
         at = source.find(word, at + 1)) {
      std::size_t e = at + len;
      while (e < source.size() && source[e] >= '0' && source[e] <= '9')
        ++e;
      // The word without a number after it is ordinary text and names no row.
      if (e == at + len) continue;
      // A name in parentheses directly after the number belongs to the row, so the prefix is
      // extended to include it.
      if (source.compare(e, 2, " (") == 0) {
        const std::size_t close = source.find(')', e);
        if (close != std::string::npos) e = close + 1;
      }
      ends.push_back(e);
    }
  }
  // The ends were collected word by word, not by place in the text; sorting puts the shortest
  // prefix, the outermost row, first.
  std::sort(ends.begin(), ends.end());
  std::vector<std::string> out;
  for (std::size_t e : ends)
    out.push_back(source.substr(0, e));
  return out;
}

// The innermost row a source names, empty when none.
std::string rowOf(const std::string& source) {
  const std::vector<std::string> rows = rowPrefixes(source);
  return rows.empty() ? std::string() : rows.back();
}

// A source without its quoted descriptions, so a renamed node is still the same node.
std::string sourceKey(const std::string& source) {
  // M_Bus.xml node 2 ("heat") variable 1 becomes M_Bus.xml node 2 variable 1. Parentheses without
  // quotes stay, so (Receive_Frames) remains part of the key.
  std::string out;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source.compare(i, 3, " (\"") == 0) {
      const std::size_t close = source.find("\")", i + 3);
      if (close != std::string::npos) {
        // Leaves i on the closing parenthesis; the loop's own increment steps past it.
        i = close + 1;
        continue;
      }
    }
    out += source[i];
  }
  return out;
}

// last is inclusive, and the leading blank lets the result be appended to a name.
std::string byteRange(std::size_t first, std::size_t last) {
  return first == last ? " byte " + std::to_string(first)
                       : " bytes " + std::to_string(first) + " to " + std::to_string(last);
}

// Only a quick filter for unequal slots: table confirms a match with memcmp, so two slots that
// share a hash are not taken for equal.
std::uint64_t slotHash(const std::uint8_t* p, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < n; ++i)
    h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// One block of one bank, clamped to the bytes the bank really has. It owns neither bank nor info;
// both must outlive it.
struct BlockView {
  const BankImage* bank = nullptr;
  const BlockInfo* info = nullptr;
  std::size_t offset = 0; // in the bank
  std::size_t length = 0;
  // Offsets in these notes count from the start of the block, not of the bank.
  NoteIndex notes;
  // Set when the bank comes from a compile; table then takes a slot without a note as empty.
  bool compiled = false;
  const std::uint8_t* data() const { return bank->bytes.data() + offset; }
};

// Carries the current place as state: bank() sets m_bank, block() sets m_block, and span, gap and
// keyed set the two byte pointers. emit reads all of them, so it may be called only after one of
// these has run for the current pair.
class Differ {
public:
  Differ(std::vector<BankChange>& out, const CompileOutput* reference)
      : m_out(out), m_reference(reference) {}

  void bank(const BankImage& oldBank, bool oldCompiled, const BankImage& newBank,
            bool newCompiled) {
    m_bank = newBank.file;
    if (oldBank.bytes == newBank.bytes) return;
    // The blocks can be paired by index only if both sides have the same kinds in the same order.
    // A new bank without blocks also fails this test and is compared as a whole.
    bool sameShape = oldBank.blocks.size() == newBank.blocks.size() && !newBank.blocks.empty();
    for (std::size_t i = 0; sameShape && i < newBank.blocks.size(); ++i)
      sameShape = oldBank.blocks[i].kind == newBank.blocks[i].kind;
    if (!sameShape) {
      // No common layout: the whole files are compared as one area with every note they have.
      wholeBank(oldBank, oldCompiled, newBank, newCompiled);
      return;
    }
    for (std::size_t i = 0; i < newBank.blocks.size(); ++i) {
      BlockView o = view(oldBank, oldBank.blocks[i], oldCompiled);
      BlockView n = view(newBank, newBank.blocks[i], newCompiled);
      // The lengths are compared first, so memcmp cannot read past the shorter block.
      if (o.length == n.length && std::memcmp(o.data(), n.data(), n.length) == 0) continue;
      block(o, n);
    }
  }

private:
  static BlockView view(const BankImage& bank, const BlockInfo& info, bool compiled) {
    BlockView v;
    v.bank = &bank;
    v.info = &info;
    // A block that begins or runs past the end of a short file is cut to fit: offset 120 in a file
    // of 100 bytes becomes offset 100 with length 0.
    v.offset = std::min(info.offset, bank.bytes.size());
    v.length = std::min(info.length, bank.bytes.size() - v.offset);
    v.notes = NoteIndex(info.notes);
    v.compiled = compiled;
    return v;
  }

  // The reference's block of this kind (its empty slots and parameter notes), if any.
  const BlockInfo* referenceBlock(BlockKind kind) const {
    if (!m_reference) return nullptr;
    for (const BankImage& b : m_reference->banks)
      if (b.file == m_bank)
        for (const BlockInfo& info : b.blocks)
          if (info.kind == kind) return &info;
    // No block of this kind in the bank of the same name: one from another bank of the reference
    // serves instead.
    for (const BankImage& b : m_reference->banks)
      for (const BlockInfo& info : b.blocks)
        if (info.kind == kind) return &info;
    return nullptr;
  }
  // Finds the owning bank by the address of the BlockInfo, so info must come from referenceBlock
  // and not be a copy. That also guarantees m_reference is not null here.
  const Bytes* referenceBytes(const BlockInfo* info) const {
    for (const BankImage& b : m_reference->banks)
      for (const BlockInfo& i : b.blocks)
        if (&i == info) return &b.bytes;
    return nullptr;
  }

  // Picks the comparison from the block's form: slots of equal size on both sides go to table,
  // equal lengths to span, unequal lengths with notes on both sides to keyed. Without notes on one
  // side only the common start is compared and the rest reported by tail.
  void block(const BlockView& o, const BlockView& n) {
    m_block = blockName(n.info->kind);
    const BlockInfo* ref = referenceBlock(n.info->kind);
    // Notes of the reference are used only at equal length; otherwise its offsets could point at
    // other fields.
    NoteIndex refNotes = ref && ref->length == n.length ? NoteIndex(ref->notes) : NoteIndex();
    const std::size_t slot = n.info->slotSize;
    if (slot > 0 && o.info->slotSize == slot) {
      table(o, n, ref);
      return;
    }
    if (o.length == n.length) {
      std::size_t end = n.length;
      // The last four bytes of a parameter block are its checksum. They change with any field, so
      // they are kept out of the span.
      const bool param = isParameterBlock(n.info->kind) && n.length >= 4;
      if (param) end -= 4;
      const std::size_t before = m_out.size();
      span(o.offset, n.offset, end, {{&n.notes, 0}, {&o.notes, 0}, {&refNotes, 0}}, o, n);
      // The checksum follows every field; on its own it is worth a line.
      if (param && m_out.size() == before && std::memcmp(o.data() + end, n.data() + end, 4) != 0)
        emit(ChangeKind::Field, o.offset + end, n.offset + end, 4, true, true,
             std::string("checksum of the ") + m_block, nullptr);
      return;
    }
    if (!o.notes.empty() && !n.notes.empty()) {
      keyed(o, n);
      return;
    }
    // Bytes are compared at equal offsets here, so an insertion near the start makes what follows
    // it differ as well.
    const std::size_t common = std::min(o.length, n.length);
    span(o.offset, n.offset, common, {{&n.notes, 0}, {&o.notes, 0}}, o, n);
    tail(o, n, common);
  }

  // Bytes past the shorter side's end.
  void tail(const BlockView& o, const BlockView& n, std::size_t common) {
    if (o.length == n.length) return;
    Change c = makeChange(ChangeKind::Unexplained, o.offset + common, n.offset + common, 0,
                          m_block + " past byte " + std::to_string(common));
    // The position is taken from the longer side, where the extra bytes are. Old length 10 and new
    // length 14 give the new block's offset + 10, width 4, no old bytes and four new ones.
    c.offset = (n.length > common ? n.offset : o.offset) + common;
    c.width = std::max(o.length, n.length) - common;
    if (o.length > common) c.oldBytes.assign(o.data() + common, o.data() + o.length);
    if (n.length > common) c.newBytes.assign(n.data() + common, n.data() + n.length);
    m_out.push_back(std::move(c));
  }

  using Change = BankChange;

  Change makeChange(ChangeKind kind, std::size_t oldAt, std::size_t newAt, std::size_t width,
                    std::string source) const {
    Change c;
    c.bank = m_bank;
    c.block = m_block;
    c.kind = kind;
    // A removed row exists only in the old bank, so its old position is used; other kinds are
    // placed in the new bank.
    c.offset = kind == ChangeKind::RowRemoved ? oldAt : newAt;
    c.width = width;
    c.source = std::move(source);
    return c;
  }

  // Both positions are bank offsets. A side whose flag is false is not read, so callers may pass 0
  // for it; for the other side the range must lie inside the bank.
  void emit(ChangeKind kind, std::size_t oldAt, std::size_t newAt, std::size_t width, bool hasOld,
            bool hasNew, std::string source, const FieldNote* note) {
    Change c = makeChange(kind, oldAt, newAt, width, std::move(source));
    if (hasOld)
      c.oldBytes.assign(m_oldBytes->begin() + static_cast<std::ptrdiff_t>(oldAt),
                        m_oldBytes->begin() + static_cast<std::ptrdiff_t>(oldAt + width));
    if (hasNew)
      c.newBytes.assign(m_newBytes->begin() + static_cast<std::ptrdiff_t>(newAt),
                        m_newBytes->begin() + static_cast<std::ptrdiff_t>(newAt + width));
    if (note) {
      c.text = note->text;
      c.dotted = note->dotted;
    }
    m_out.push_back(std::move(c));
  }

  // Compares len bytes at oldAt and newAt (bank offsets); each differing byte is named by the
  // first namer with a note covering it, else it joins an unexplained range.
  void span(std::size_t oldAt, std::size_t newAt, std::size_t len,
            std::initializer_list<Namer> namers, const BlockView& o, const BlockView& n,
            const std::string& where = {}) {
    m_oldBytes = &o.bank->bytes;
    m_newBytes = &n.bank->bytes;
    // An empty span of an empty bank has no data pointer for memcmp.
    if (len == 0) return;
    const std::uint8_t* a = m_oldBytes->data() + oldAt;
    const std::uint8_t* b = m_newBytes->data() + newAt;
    if (std::memcmp(a, b, len) == 0) return;
    // Span offsets are relative to the new block's start for its notes and the old's for its own.
    const std::size_t nBase = newAt - n.offset;
    const std::size_t oBase = oldAt - o.offset;
    // Looks for the note that names span position p. On success start and width are relative to
    // the span, with the width cut at the span's end, and notes holds the notes at that same
    // place.
    auto find = [&](std::size_t p, std::size_t& start, std::size_t& width,
                    std::vector<const FieldNote*>& notes) {
      for (const Namer& nm : namers) {
        if (!nm.index || nm.index->empty()) continue;
        // The side is recognised by the address of its index, so callers must pass the view's own
        // notes and not a copy. Any other index, the reference's included, is read with the new
        // block's offsets.
        const std::size_t base = nm.index == &o.notes ? oBase : nBase;
        const std::size_t at = p + base + nm.shift;
        const FieldNote* note = nm.index->covering(at);
        if (!note) continue;
        if (note->offset < base + nm.shift) continue; // begins before the span
        // Cannot wrap around below zero, because notes that begin before the span were skipped
        // just above.
        start = note->offset - base - nm.shift;
        width = std::min<std::size_t>(note->width, len - start);
        notes = nm.index->at(note->offset, note->width);
        if (notes.empty()) notes.push_back(note);
        return true;
      }
      return false;
    };
    std::size_t p = 0;
    std::vector<const FieldNote*> notes;
    while (p < len) {
      if (a[p] == b[p]) {
        ++p;
        continue;
      }
      std::size_t start = 0, width = 0;
      if (find(p, start, width, notes)) {
        std::string source;
        bool secret = false;
        for (const FieldNote* nt : notes) {
          // Joins the sources of the field and the bits merged into it, leaving out one that is
          // already in the text. The separator is added only when another source follows.
          if (!source.empty() && source.find(nt->source) == std::string::npos) source += "; ";
          if (source.find(nt->source) == std::string::npos) source += nt->source;
          // One secret note hides the whole change, as the bytes are shared.
          secret = secret || nt->secret;
        }
        emit(ChangeKind::Field, oldAt + start, newAt + start, width, true, true, source,
             notes.front());
        m_out.back().secret = secret;
        // Continues behind the field, so a field with several differing bytes is reported once.
        // The note covers p, so this moves forward each time.
        p = start + width;
        continue;
      }
      // An unexplained range: differing bytes no note covers, gaps of a few equal bytes joined.
      std::size_t end = p + 1;
      // The window moves along with end. With a difference at byte 10, end is 11 and bytes 11 to
      // 14 are looked at: a difference at 14 joins the range, one at 15 starts a new one.
      for (std::size_t q = end; q < len && q < end + kRangeGap; ++q) {
        if (a[q] == b[q]) continue;
        std::size_t s = 0, w = 0;
        // A byte that a note can name ends the range, so that it is reported as a field in the
        // next round.
        if (find(q, s, w, notes)) break;
        end = q + 1;
      }
      // Inside a slot the bytes count from the slot's start, else from the block's.
      const std::size_t from = where.empty() ? nBase : 0;
      std::string source = (where.empty() ? m_block : where) + byteRange(p + from, end - 1 + from);
      emit(ChangeKind::Unexplained, oldAt + p, newAt + p, end - p, true, true, source, nullptr);
      p = end;
    }
  }

  // A table of fixed-size slots: equal rows are paired even when rows before them were added or
  // removed; the rest is compared slot against slot between them.
  void table(const BlockView& o, const BlockView& n, const BlockInfo* ref) {
    const std::size_t size = n.info->slotSize;
    const std::size_t no = o.length / size, nn = n.length / size;
    // The value of an empty slot: from a new configuration's image of this table.
    const std::uint8_t* empty = nullptr;
    // Only a reference table with no used slot is certain to show the empty pattern in its first
    // slot.
    if (ref && ref->usedSlots == 0 && ref->length >= size) {
      if (const Bytes* bytes = referenceBytes(ref))
        if (ref->offset + size <= bytes->size()) empty = bytes->data() + ref->offset;
    }
    auto used = [&](const BlockView& v, std::size_t s) {
      // Slot notes of a compiled bank decide first, then the comparison with the empty pattern.
      // With neither at hand each slot counts as used.
      if (v.compiled && v.notes.hasSlotNotes()) return v.notes.slotNoted(static_cast<int>(s));
      if (empty) return std::memcmp(v.data() + s * size, empty, size) != 0;
      return true;
    };
    std::vector<std::uint64_t> ho(no), hn(nn);
    for (std::size_t i = 0; i < no; ++i)
      ho[i] = slotHash(o.data() + i * size, size);
    for (std::size_t j = 0; j < nn; ++j)
      hn[j] = slotHash(n.data() + j * size, size);
    auto same = [&](std::size_t i, std::size_t j) {
      return ho[i] == hn[j] && std::memcmp(o.data() + i * size, n.data() + j * size, size) == 0;
    };
    std::size_t pre = 0;
    while (pre < no && pre < nn && same(pre, pre))
      ++pre;
    std::size_t suf = 0;
    // Limited to what the equal start left over, so a slot is not counted in both the start and
    // the end.
    while (suf < no - pre && suf < nn - pre && same(no - 1 - suf, nn - 1 - suf))
      ++suf;
    const std::size_t mo = no - pre - suf, mn = nn - pre - suf;
    // Pairs (old slot, new slot) of equal rows in the middle, in order.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    // Two bytes per cell make 8 MiB at the limit. The shorter side then has at most 2047 slots, so
    // the counts fit 16 bits.
    if (mo > 0 && mn > 0 && (mo + 1) * (mn + 1) <= kMaxAlignCells) {
      std::vector<std::uint16_t> lcs((mo + 1) * (mn + 1), 0);
      auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& {
        return lcs[i * (mn + 1) + j];
      };
      // Filled from the end: at(i, j) is the largest number of equal rows, in order, that can be
      // paired from i and j on. The extra last row and column stay 0 and stop the recursion.
      for (std::size_t i = mo; i-- > 0;)
        for (std::size_t j = mn; j-- > 0;)
          at(i, j) = same(pre + i, pre + j) ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                            : std::max(at(i + 1, j), at(i, j + 1));
      // Walks forward along the best pairing. Old X, B against new B, Y: leaving out X keeps the
      // pair B, so X is skipped and B is paired; later X is reported as removed and Y as added.
      std::size_t i = 0, j = 0;
      while (i < mo && j < mn) {
        if (same(pre + i, pre + j)) {
          pairs.emplace_back(pre + i, pre + j);
          ++i;
          ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
          ++i;
        } else {
          ++j;
        }
      }
    }
    // A closing pair at the start of the equal end, so the loop below also handles the rows after
    // the last real pair. When no alignment was made it is the only pair, and the whole middle is
    // one gap.
    pairs.emplace_back(no - suf, nn - suf);
    std::size_t i = pre, j = pre;
    for (const auto& [pi, pj] : pairs) {
      gap(o, n, i, pi, j, pj, used);
      i = pi + 1;
      j = pj + 1;
    }
    // Bytes after the last whole slot.
    if (o.length % size || n.length % size) {
      // The views are moved to the leftover bytes. Note offsets no longer fit them, so span gets
      // no namers and the bytes are reported by place.
      BlockView ot = o, nt = n;
      ot.offset += no * size;
      ot.length -= no * size;
      nt.offset += nn * size;
      nt.length -= nn * size;
      const std::size_t common = std::min(ot.length, nt.length);
      span(ot.offset, nt.offset, common, {}, ot, nt, m_block + " after its last whole record");
      tail(ot, nt, common);
    }
  }

  // Handles the unpaired slots i0 to i1 and j0 to j1, ends excluded. Empty slots are dropped, then
  // used ones are paired in order and the surplus becomes added or removed rows. Old slots 3 and 5
  // against new slot 3: 3 is compared with 3, and 5 is reported as removed.
  template <typename Used>
  void gap(const BlockView& o, const BlockView& n, std::size_t i0, std::size_t i1, std::size_t j0,
           std::size_t j1, Used& used) {
    std::vector<std::size_t> olds, news;
    for (std::size_t i = i0; i < i1; ++i)
      if (used(o, i)) olds.push_back(i);
    for (std::size_t j = j0; j < j1; ++j)
      if (used(n, j)) news.push_back(j);
    const std::size_t size = n.info->slotSize;
    const std::size_t paired = std::min(olds.size(), news.size());
    m_oldBytes = &o.bank->bytes;
    m_newBytes = &n.bank->bytes;
    for (std::size_t k = 0; k < paired; ++k) {
      const std::size_t oi = olds[k], nj = news[k];
      span(o.offset + oi * size, n.offset + nj * size, size, {{&n.notes, 0}, {&o.notes, 0}}, o, n,
           slotName(n.info->kind, nj));
    }
    for (std::size_t k = paired; k < olds.size(); ++k) {
      const std::size_t at = o.offset + olds[k] * size;
      emit(ChangeKind::RowRemoved, at, at, size, true, false, rowName(o, olds[k]), nullptr);
    }
    for (std::size_t k = paired; k < news.size(); ++k) {
      const std::size_t at = n.offset + news[k] * size;
      emit(ChangeKind::RowAdded, at, at, size, false, true, rowName(n, news[k]), nullptr);
    }
  }

  static std::string slotName(BlockKind kind, std::size_t slot) {
    return std::string(blockName(kind)) + " slot " + std::to_string(slot);
  }
  static std::string rowName(const BlockView& v, std::size_t slot) {
    // Prefers the row named by the slot's first note; without a note, or with one that names no
    // row, the slot number has to do.
    if (const FieldNote* note = v.notes.firstOfSlot(static_cast<int>(slot))) {
      const std::string row = rowOf(note->source);
      if (!row.empty()) return row;
    }
    return slotName(v.info->kind, slot);
  }

  // Blocks of different lengths whose fields are all named: fields are matched by their sources,
  // rows found on one side only are added or removed as a whole.
  void keyed(const BlockView& o, const BlockView& n) {
    m_oldBytes = &o.bank->bytes;
    m_newBytes = &n.bank->bytes;
    using Key = std::pair<std::string, int>; // source, its occurrence
    auto keys = [](const BlockView& v) {
      std::map<Key, const FieldNote*> out;
      // Numbers repeated sources 0, 1, 2, so the second field with a given source on one side is
      // matched with the second on the other. Merged notes are left out because they share their
      // field's bytes and would report a change twice, and so are notes that run past the clamped
      // block.
      std::unordered_map<std::string, int> seen;
      for (const FieldNote& note : *v.notes.notes())
        if (note.width > 0 && note.offset + note.width <= v.length && !note.merge)
          if (const std::string key = sourceKey(note.source); true)
            out.emplace(Key{key, seen[key]++}, &note);
      return out;
    };
    const auto ok = keys(o), nk = keys(n);
    std::set<std::string> oldRows, newRows;
    for (const auto& [k, note] : ok)
      for (std::string& r : rowPrefixes(k.first))
        oldRows.insert(std::move(r));
    for (const auto& [k, note] : nk)
      for (std::string& r : rowPrefixes(k.first))
        newRows.insert(std::move(r));
    struct Span {
      // Starts at the largest value, so the first widen call sets it to that note's offset.
      std::size_t first = SIZE_MAX, end = 0;
      std::string name;
    };
    // The outermost row of a field that the other side does not have: the field goes with it.
    auto lonelyRow = [](const std::string& key, const std::string& source,
                        const std::set<std::string>& other, std::string& name) {
      // The lookup uses the key without descriptions, while the name for display keeps them. Going
      // from the outermost row inwards, a missing node is reported once and not once for each of
      // its variables.
      const std::vector<std::string> keys = rowPrefixes(key), names = rowPrefixes(source);
      for (std::size_t i = 0; i < keys.size(); ++i)
        if (!other.count(keys[i])) {
          name = i < names.size() ? names[i] : keys[i];
          return keys[i];
        }
      return std::string();
    };
    std::map<std::string, Span> added, removed;
    // One mark per byte a field covers. What stays unmarked is compared at the end.
    std::vector<std::uint8_t> oCovered(o.length, 0), nCovered(n.length, 0);
    auto widen = [](Span& s, const FieldNote* note, std::string name) {
      s.first = std::min<std::size_t>(s.first, note->offset);
      s.end = std::max<std::size_t>(s.end, note->offset + note->width);
      if (s.name.empty()) s.name = std::move(name);
    };
    for (const auto& [k, note] : nk) {
      // Stays within the vector because keys() kept only notes that end inside the block.
      std::fill_n(nCovered.begin() + note->offset, note->width, 1);
      const auto it = ok.find(k);
      if (it != ok.end()) {
        const FieldNote* on = it->second;
        // The width is compared first, so memcmp runs only when both fields have the same length.
        const bool differ =
            on->width != note->width ||
            std::memcmp(o.data() + on->offset, n.data() + note->offset, note->width) != 0;
        if (differ) {
          // For fields of different widths only the bytes both have are shown.
          const std::size_t w = std::min<std::size_t>(on->width, note->width);
          emit(ChangeKind::Field, o.offset + on->offset, n.offset + note->offset, w, true, true,
               note->source, note);
          m_out.back().secret = note->secret || on->secret;
        }
        continue;
      }
      std::string name;
      // The whole row is new: its fields are gathered into one span and reported together after
      // the loop.
      if (const std::string row = lonelyRow(k.first, note->source, oldRows, name); !row.empty()) {
        widen(added[row], note, name);
        continue;
      }
      // The row exists on both sides but this field only in the new one, so there are no old bytes
      // and the old position is unused.
      emit(ChangeKind::Field, 0, n.offset + note->offset, note->width, false, true, note->source,
           note);
      m_out.back().secret = note->secret;
    }
    for (const auto& [k, note] : ok) {
      std::fill_n(oCovered.begin() + note->offset, note->width, 1);
      // Fields present on both sides were dealt with in the loop above.
      if (nk.count(k)) continue;
      std::string name;
      if (const std::string row = lonelyRow(k.first, note->source, newRows, name); !row.empty()) {
        widen(removed[row], note, name);
        continue;
      }
      // RowRemoved is passed only to make makeChange take the old position; the kind is then set
      // to Field, because the row itself is still there.
      Change c =
          makeChange(ChangeKind::RowRemoved, o.offset + note->offset, 0, note->width, note->source);
      c.kind = ChangeKind::Field;
      c.oldBytes.assign(o.data() + note->offset, o.data() + note->offset + note->width);
      c.secret = note->secret;
      m_out.push_back(std::move(c));
    }
    // The span runs from the first to the last byte of the row's fields, so bytes between them
    // that no note covers are included.
    for (const auto& [row, s] : added)
      emit(ChangeKind::RowAdded, 0, n.offset + s.first, s.end - s.first, false, true, s.name,
           nullptr);
    for (const auto& [row, s] : removed)
      emit(ChangeKind::RowRemoved, o.offset + s.first, 0, s.end - s.first, true, false, s.name,
           nullptr);
    // What no note covers (headers, links between records), compared in order; what differs
    // between equal ends is one range.
    std::vector<std::size_t> op, np;
    // Holds the positions of the unmarked bytes. They are compared as two sequences, because
    // fields inserted between them shift their offsets.
    for (std::size_t i = 0; i < o.length; ++i)
      if (!oCovered[i]) op.push_back(i);
    for (std::size_t i = 0; i < n.length; ++i)
      if (!nCovered[i]) np.push_back(i);
    std::size_t pre = 0;
    while (pre < op.size() && pre < np.size() && o.data()[op[pre]] == n.data()[np[pre]])
      ++pre;
    std::size_t suf = 0;
    while (suf < op.size() - pre && suf < np.size() - pre &&
           o.data()[op[op.size() - 1 - suf]] == n.data()[np[np.size() - 1 - suf]])
      ++suf;
    // The place is given in the new block if it has bytes left over, else in the old. The width
    // reaches from the first to the last such position and may include covered bytes in between,
    // while the byte lists hold only the uncovered ones.
    if (pre + suf < op.size() || pre + suf < np.size()) {
      const bool inNew = pre + suf < np.size();
      const std::size_t first = inNew ? np[pre] : op[pre];
      const std::size_t last = inNew ? np[np.size() - 1 - suf] : op[op.size() - 1 - suf];
      Change c = makeChange(ChangeKind::Unexplained, 0, 0, last - first + 1,
                            m_block + byteRange(first, last));
      c.offset = (inNew ? n.offset : o.offset) + first;
      for (std::size_t k = pre; k + suf < op.size(); ++k)
        c.oldBytes.push_back(o.data()[op[k]]);
      for (std::size_t k = pre; k + suf < np.size(); ++k)
        c.newBytes.push_back(n.data()[np[k]]);
      m_out.push_back(std::move(c));
    }
  }

  void wholeBank(const BankImage& oldBank, bool oldCompiled, const BankImage& newBank,
                 bool newCompiled) {
    auto whole = [](const BankImage& bank) {
      // Builds one block over the whole file: note offsets are shifted from block to file, and
      // slot numbers cleared because those of different blocks would collide.
      BlockInfo info{};
      info.kind = BlockKind::Main;
      info.length = bank.bytes.size();
      for (const BlockInfo& b : bank.blocks)
        for (FieldNote note : b.notes) {
          note.offset += static_cast<std::uint32_t>(b.offset);
          note.slot = -1;
          info.notes.push_back(std::move(note));
        }
      return info;
    };
    // Named variables and not temporaries, since the views and their note indexes point into them.
    const BlockInfo oi = whole(oldBank), ni = whole(newBank);
    BlockView o = view(oldBank, oi, oldCompiled), n = view(newBank, ni, newCompiled);
    m_block.clear();
    const std::size_t common = std::min(o.length, n.length);
    span(0, 0, common, {{&n.notes, 0}, {&o.notes, 0}}, o, n, m_bank);
    if (o.length != n.length) {
      // Lent to tail for its source text, then cleared in the recorded change, which belongs to no
      // block.
      m_block = m_bank;
      tail(o, n, common);
      m_out.back().block.clear();
    }
  }

  std::vector<BankChange>& m_out;
  // May be null; tables then have no empty pattern to compare with.
  const CompileOutput* m_reference;
  std::string m_bank;
  std::string m_block;
  // Whole banks, not blocks, as emit works with bank offsets.
  const Bytes* m_oldBytes = nullptr;
  const Bytes* m_newBytes = nullptr;
};

// The K64 block holds copies of main-record fields ("copy of main record offset 96"): such a copy
// is named after the field it copies, so it is grouped with its source.
void nameCopies(std::vector<BankChange>& changes, const BankSide& side) {
  static const std::string kCopy = "copy of main record offset ";
  const BlockInfo* main = nullptr;
  for (const BankImage& bank : side.banks)
    for (const BlockInfo& b : bank.blocks)
      if (b.kind == BlockKind::Main && !b.notes.empty()) main = &b;
  if (!main) return;
  const NoteIndex index(main->notes);
  for (BankChange& c : changes) {
    if (c.source.compare(0, kCopy.size(), kCopy) != 0) continue;
    std::size_t at = 0;
    // Stops reading digits once the number reaches 100000, so a long run of digits cannot
    // overflow.
    for (std::size_t i = kCopy.size();
         i < c.source.size() && c.source[i] >= '0' && c.source[i] <= '9' && at < 100000; ++i)
      at = at * 10 + static_cast<std::size_t>(c.source[i] - '0');
    // The record's bytes from 712 on follow the block's 1200 zero bytes.
    const std::size_t inBlock = at < 712 ? at : at + 1200;
    const FieldNote* note = index.covering(inBlock);
    // A copied value that comes from no XML file keeps its copy text.
    if (!note || sourceFile(note->source).empty()) continue;
    c.source = note->source + ", copied into the " + c.block;
    c.secret = c.secret || note->secret;
  }
}

} // namespace

const char* changeKindName(ChangeKind kind) {
  switch (kind) {
  case ChangeKind::Field: return "field";
  case ChangeKind::RowAdded: return "row added";
  case ChangeKind::RowRemoved: return "row removed";
  case ChangeKind::Unexplained: return "unexplained";
  }
  // Reached only for a value outside the enumeration.
  return "field";
}

// Compares banks with the same file name and follows the order of newSide. A bank found on one
// side only adds no entry.
std::vector<BankChange> diffBanks(const BankSide& oldSide, const BankSide& newSide,
                                  const CompileOutput* reference) {
  std::vector<BankChange> out;
  Differ differ(out, reference);
  for (const BankImage& n : newSide.banks)
    for (const BankImage& o : oldSide.banks)
      if (o.file == n.file) {
        const std::size_t first = out.size();
        differ.bank(o, oldSide.compiled, n, newSide.compiled);
        // Sorts only the entries of this bank, so the banks stay in order; entries at the same
        // offset keep the order in which they were found.
        std::stable_sort(
            out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const BankChange& a, const BankChange& b) { return a.offset < b.offset; });
        break;
      }
  // The notes that name copies are taken from the new side if it was compiled, else from the old
  // side.
  nameCopies(out, newSide.compiled ? newSide : oldSide);
  return out;
}

std::string sourceFile(const std::string& source) {
  // Without a blank the whole source is taken as the first word. ParGen.xml PROFINET_IP1-4 gives
  // ParGen.xml; a checksum's source gives an empty string.
  const std::size_t blank = source.find(' ');
  const std::string first = source.substr(0, blank);
  if (first.size() > 4 && first.compare(first.size() - 4, 4, ".xml") == 0) return first;
  return {};
}

std::string sourceParameter(const std::string& source) {
  if (sourceFile(source) != "ParGen.xml") return {};
  const std::size_t start = source.find(' ');
  if (start == std::string::npos) return {};
  std::size_t end = start + 1;
  while (end < source.size() && source[end] != ' ' && source[end] != ',' && source[end] != ';')
    ++end;
  std::string name = source.substr(start + 1, end - start - 1);
  // "PROFINET_IP1-4": the four elements of one address.
  if (const std::size_t dash = name.find('-'); dash != std::string::npos) name.erase(dash);
  return name;
}

std::string hexBytes(const Bytes& bytes) {
  static const char* const digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The order of the tests counts: a missing side gives an empty text, a secret is hidden before any
// bytes are formatted, and only then do text, dotted address, number and plain bytes follow.
std::string changeValueText(const BankChange& c, bool newSide) {
  const Bytes& bytes = newSide ? c.newBytes : c.oldBytes;
  if (bytes.empty()) return {};
  if (c.secret) return "(hidden)";
  if (c.text) {
    // Trailing zero bytes are taken as padding and not shown; zeros inside the text appear as
    // \x00.
    std::size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == 0)
      --end;
    std::string out = "\"";
    for (std::size_t i = 0; i < end; ++i) {
      const std::uint8_t ch = bytes[i];
      if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\')
        out += static_cast<char>(ch);
      else
        out += "\\x" + hex(ch, 2).substr(2);
    }
    return out + "\"";
  }
  if (c.dotted && bytes.size() == 4)
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
           std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
  if (c.kind == ChangeKind::Field && bytes.size() <= 4) {
    std::uint64_t v = 0;
    // Reads from the last byte to the first, as values are little-endian: bytes 34 12 give 4660
    // (0x1234).
    for (std::size_t i = bytes.size(); i-- > 0;)
      v = (v << 8) | bytes[i];
    return std::to_string(v) + " (" + hex(v, static_cast<int>(bytes.size()) * 2) + ")";
  }
  // Long areas: the first bytes are enough to tell them apart.
  constexpr std::size_t kShown = 16;
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < kShown; ++i)
    out += (i ? " " : "") + hex(bytes[i], 2).substr(2);
  if (bytes.size() > kShown) out += " ...";
  return out;
}

// Files appear in the order of their first change, followed by changes without a source file and
// then the unexplained ones. The groups point into changes, which must not be altered or destroyed
// while they are in use.
std::vector<ChangeGroup> groupChanges(const std::vector<BankChange>& changes) {
  std::vector<ChangeGroup> files;
  ChangeGroup derived, unexplained;
  unexplained.unexplained = true;
  for (const BankChange& c : changes) {
    if (c.kind == ChangeKind::Unexplained) {
      unexplained.changes.push_back(&c);
      continue;
    }
    const std::string file = sourceFile(c.source);
    if (file.empty()) {
      derived.changes.push_back(&c);
      continue;
    }
    auto it = std::find_if(files.begin(), files.end(),
                           [&](const ChangeGroup& g) { return g.file == file; });
    if (it == files.end()) {
      files.push_back({file, false, {}});
      // Taken anew because push_back may have moved the elements and made the old iterator
      // invalid.
      it = files.end() - 1;
    }
    it->changes.push_back(&c);
  }
  if (!derived.changes.empty()) files.push_back(std::move(derived));
  if (!unexplained.changes.empty()) files.push_back(std::move(unexplained));
  return files;
}

std::string diffText(const std::vector<BankChange>& changes) {
  std::ostringstream o;
  for (const ChangeGroup& g : groupChanges(changes)) {
    o << (g.unexplained    ? std::string("Bytes no layout explains")
          : g.file.empty() ? std::string("Constants, counts, addresses and checksums")
                           : g.file)
      << ":\n";
    for (const BankChange* c : g.changes) {
      o << "  " << c->bank;
      if (!c->block.empty()) o << ", " << c->block;
      o << ", offset " << c->offset << ", " << c->width << (c->width == 1 ? " byte" : " bytes");
      switch (c->kind) {
      case ChangeKind::RowAdded: o << ": row added"; break;
      case ChangeKind::RowRemoved: o << ": row removed"; break;
      // Fields and unexplained ranges show old and new value; a side without bytes reads (none).
      default:
        o << ": " << (c->oldBytes.empty() ? "(none)" : changeValueText(*c, false)) << " -> "
          << (c->newBytes.empty() ? "(none)" : changeValueText(*c, true));
      }
      o << "  <- " << c->source << "\n";
    }
  }
  return o.str();
}

// Keeps the order of the list and does not group it. Secret values are written as empty strings
// with a hidden flag, so a reader can tell them from a side that has no bytes.
std::string diffJson(const std::vector<BankChange>& changes) {
  std::ostringstream o;
  o << "{\"changes\": [";
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const BankChange& c = changes[i];
    o << (i ? ",\n  " : "\n  ") << "{\"bank\": " << jsonQuote(c.bank)
      << ", \"offset\": " << c.offset << ", \"width\": " << c.width
      << ", \"old\": " << jsonQuote(c.secret ? "" : hexBytes(c.oldBytes))
      << ", \"new\": " << jsonQuote(c.secret ? "" : hexBytes(c.newBytes))
      << ", \"source\": " << jsonQuote(c.source)
      << ", \"kind\": " << jsonQuote(changeKindName(c.kind));
    if (c.secret) o << ", \"hidden\": true";
    o << "}";
  }
  o << (changes.empty() ? "]}\n" : "\n]}\n");
  return o.str();
}

} // namespace tess
