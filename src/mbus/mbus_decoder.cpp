#include "mbus/mbus_decoder.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "mbus/mbus_frames.h"
#include "mbus/mbus_tables.h"

namespace tess::mbus {
namespace {

constexpr int kMaxExtensions = 10;
constexpr std::size_t kHeaderEnd = 19;  // first record byte of a variable data structure
constexpr std::array<const char*, 8> kWeekdays{"",         "Monday ", "Tuesday ", "Wednesday ",
                                               "Thursday ", "Friday ", "Saturday ", "Sunday "};

// The user data of a telegram: bytes [begin, end) of the frame; reads outside give nothing.
class Reader {
public:
    Reader(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end)
        : m_data(data), m_pos(begin), m_end(end)
    {
    }
    bool atEnd() const { return m_pos >= m_end; }
    std::size_t pos() const { return m_pos; }
    std::size_t left() const { return m_end - m_pos; }
    bool next(std::uint8_t& b)
    {
        if (m_pos >= m_end) return false;
        b = m_data[m_pos++];
        return true;
    }
    bool take(std::size_t n, std::span<const std::uint8_t>& out)
    {
        if (n > left()) return false;
        out = m_data.subspan(m_pos, n);
        m_pos += n;
        return true;
    }
    std::span<const std::uint8_t> rest()
    {
        auto r = m_data.subspan(m_pos, m_end - m_pos);
        m_pos = m_end;
        return r;
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_pos;
    std::size_t m_end;
};

void appendListByte(std::string& list, std::uint8_t b)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    list += '$';
    list += kDigits[b >> 4];
    list += kDigits[b & 0x0F];
    list += ' ';
}

std::string twoDigits(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

double powerOfTen(double value, int exponent)
{
    static constexpr std::array<double, 16> kPow{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Dividing by an exact power keeps 12345 * 10^-3 at 12.345 rather than 12.345000000000001.
    if (exponent >= 0)
        return exponent < 16 ? value * kPow[static_cast<std::size_t>(exponent)]
                             : value * std::pow(10.0, exponent);
    return -exponent < 16 ? value / kPow[static_cast<std::size_t>(-exponent)]
                          : value / std::pow(10.0, -exponent);
}

std::uint64_t littleEndian(std::span<const std::uint8_t> d)
{
    std::uint64_t v = 0;
    const std::size_t n = d.size() < 8 ? d.size() : 8;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(d[i]) << (8 * i);
    return v;
}

std::int64_t signedLittleEndian(std::span<const std::uint8_t> d)
{
    const std::uint64_t v = littleEndian(d);
    const std::size_t bits = 8 * (d.size() < 8 ? d.size() : 8);
    if (bits == 0) return 0;
    if (bits == 64) return static_cast<std::int64_t>(v);
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    return static_cast<std::int64_t>((v ^ sign) - sign);
}

// BCD digits, least significant byte first. A high nibble 0xF in the most significant byte marks
// a negative number. Returns false on a nibble that is not a decimal digit.
bool bcdValue(std::span<const std::uint8_t> d, bool negative, double& out)
{
    std::int64_t v = 0;
    for (std::size_t i = d.size(); i-- > 0;) {
        int hi = d[i] >> 4;
        const int lo = d[i] & 0x0F;
        if (i + 1 == d.size() && hi == 0x0F) {
            negative = !negative;
            hi = 0;
        }
        if (hi > 9 || lo > 9) return false;
        v = v * 100 + hi * 10 + lo;
    }
    out = static_cast<double>(negative ? -v : v);
    return true;
}

struct TimeText {
    std::string date;
    std::string time;
    std::string value;
};

// Date and time types G (2 bytes), J (3), F (4) and I (6).
bool timePoint(std::span<const std::uint8_t> d, TimeText& t)
{
    auto year = [](std::uint8_t lowByte, std::uint8_t highByte) {
        return 2000 + (((lowByte & 0xE0) >> 5) | ((highByte & 0xF0) >> 1));
    };
    switch (d.size()) {
    case 2: {
        t.date = twoDigits(d[0] & 0x1F) + "/" + twoDigits(d[1] & 0x0F) + "/" +
                 twoDigits(year(d[0], d[1]));
        t.value = t.date;
        return true;
    }
    case 3: {
        t.time = twoDigits(d[2] & 0x1F) + ":" + twoDigits(d[1] & 0x3F) + ":" +
                 twoDigits(d[0] & 0x3F);
        t.value = t.time;
        return true;
    }
    case 4: {
        t.date = twoDigits(d[2] & 0x1F) + "/" + twoDigits(d[3] & 0x0F) + "/" +
                 twoDigits(year(d[2], d[3]));
        t.time = twoDigits(d[1] & 0x1F) + ":" + twoDigits(d[0] & 0x3F);
        t.value = t.date + " " + t.time;
        return true;
    }
    case 6: {
        t.date = twoDigits(d[3] & 0x1F) + "/" + twoDigits(d[4] & 0x0F) + "/" +
                 twoDigits(year(d[3], d[4]));
        t.time = twoDigits(d[2] & 0x1F) + ":" + twoDigits(d[1] & 0x3F) + ":" +
                 twoDigits(d[0] & 0x3F);
        t.value = std::string(kWeekdays[(d[2] >> 5) & 0x07]) + t.date + " " + t.time;
        return true;
    }
    default: return false;
    }
}

void markError(TVariable_MBus& v, const char* text)
{
    if (!v.errata) {
        v.errata = true;
        v.sterror = text;
    }
}

void setData(TVariable_MBus& v, std::span<const std::uint8_t> d)
{
    v.raw.assign(d.begin(), d.end());
    v.nbyte = static_cast<int>(d.size());
    v.Data_Hex = toHex(d, "");
    const std::uint64_t le = littleEndian(d);
    v.dato_A = static_cast<std::uint32_t>(le);
    v.dato_B = static_cast<std::uint32_t>(le >> 32);
}

// The quantity of a record: its table entry (null when the VIF names none) and the power of ten
// of multiplicative correction VIFEs.
struct Quantity {
    const VifEntry* vif = nullptr;
    int correction = 0;
};

void setNumber(TVariable_MBus& v, double number, const Quantity& q)
{
    int exponent = q.correction;
    if (q.vif && q.vif->scaled) exponent += q.vif->exponent;
    if (exponent != 0) number = powerOfTen(number, exponent);
    v.hasNumber = true;
    v.numericValue = number;
    v.ValueStr = formatNumber(number);
}

// Interprets the data bytes of a record according to its data field (and LVAR for code 13).
void interpretData(TVariable_MBus& v, std::span<const std::uint8_t> d, int lvar, const Quantity& q)
{
    const VifEntry* vif = q.vif;
    const int df = v.dimension;
    if (vif && vif->form == ValueForm::TimePoint && df != 13 && (df < 9 || df > 14)) {
        TimeText t;
        if (timePoint(d, t)) {
            v.datagiorno = t.date;
            v.tempo = t.time;
            v.ValueStr = t.value;
            return;
        }
    }
    switch (df) {
    case 0:
    case 8: return;  // no data
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7: setNumber(v, static_cast<double>(signedLittleEndian(d)), q); return;
    case 5: {
        std::uint32_t bits = static_cast<std::uint32_t>(littleEndian(d));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        setNumber(v, static_cast<double>(f), q);
        return;
    }
    case 9:
    case 10:
    case 11:
    case 12:
    case 14: {
        v.Is_BCD = true;
        double number = 0;
        if (bcdValue(d, false, number))
            setNumber(v, number, q);
        else
            markError(v, kErrorDataType);
        return;
    }
    case 13: break;
    default: markError(v, kErrorDataType); return;
    }
    // Variable length.
    if (lvar <= 0xBF) {
        // Characters are sent last character first.
        v.ValueStr.assign(d.rbegin(), d.rend());
        for (char& ch : v.ValueStr)
            if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E)
                ch = '.';
    } else if (lvar <= 0xDF) {
        v.Is_BCD = true;
        double number = 0;
        if (d.size() <= 9 && bcdValue(d, lvar >= 0xD0, number))
            setNumber(v, number, q);
        else if (d.empty())
            markError(v, kErrorDataType);
        else
            markError(v, kErrorDataType);
    } else if (lvar <= 0xEF) {
        if (d.size() <= 8 && !d.empty())
            setNumber(v, static_cast<double>(littleEndian(d)), q);
        else
            v.ValueStr = toHex(d, "");
    } else if (lvar <= 0xFA) {
        if (d.size() == 4) {
            std::uint32_t bits = static_cast<std::uint32_t>(littleEndian(d));
            float f;
            std::memcpy(&f, &bits, sizeof f);
            setNumber(v, static_cast<double>(f), q);
        } else if (d.size() == 8) {
            std::uint64_t bits = littleEndian(d);
            double f;
            std::memcpy(&f, &bits, sizeof f);
            setNumber(v, f, q);
        } else {
            markError(v, kErrorDataType);
        }
    } else {
        markError(v, kErrorDataType);
    }
}

// Reads VIF, VIFEs and a plain-text unit; fills the texts and indexes. Returns the table entry
// of the quantity (null when the VIF names none) or sets *truncated.
Quantity readVif(Reader& r, TVariable_MBus& v, bool& truncated)
{
    Quantity q;
    std::uint8_t vif = 0;
    if (!r.next(vif)) {
        truncated = true;
        return q;
    }
    v.vifvalue = vif;
    if ((vif & 0x7F) == 0x7C) {
        // Plain-text unit right after the VIF: a length byte and that many characters, last
        // character first; any VIFEs follow it.
        std::uint8_t len = 0;
        std::span<const std::uint8_t> text;
        if (!r.next(len) || !r.take(len, text)) {
            truncated = true;
            return q;
        }
        v.VIF_ASCII.assign(text.rbegin(), text.rend());
        for (char& ch : v.VIF_ASCII)
            if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E)
                ch = '.';
    }
    std::array<std::uint8_t, kMaxExtensions> vifes{};
    int count = 0;
    bool more = (vif & 0x80) != 0;
    while (more) {
        std::uint8_t e = 0;
        if (!r.next(e)) {
            truncated = true;
            return q;
        }
        if (count < kMaxExtensions)
            vifes[static_cast<std::size_t>(count)] = e;
        else
            markError(v, kErrorNotDecodable);
        ++count;
        appendListByte(v.VIFE_List, e);
        more = (e & 0x80) != 0;
    }
    v.numvife = count;
    v.PrinVIFE = count > 0 ? vifes[0] : 0;
    const int stored = count < kMaxExtensions ? count : kMaxExtensions;

    const std::uint8_t code = vif & 0x7F;
    const VifEntry* entry = nullptr;
    int firstCombinable = 0;
    bool manufacturerVifes = false;
    if (code == 0x7B || code == 0x7D) {
        v.type_data = 19;
        if (stored == 0) {
            // An extension VIF without its table code.
            v.Description = v.Desc_Type_Data = primaryVif(vif).quantity;
            markError(v, kErrorNotDecodable);
            return q;
        }
        entry = code == 0x7B ? &extensionVifFB(vifes[0]) : &extensionVifFD(vifes[0]);
        v.Type_Data_Vife = entry->vifeIndex;
        firstCombinable = 1;
    } else {
        entry = &primaryVif(vif);
        v.type_data = entry->typeIndex;
        manufacturerVifes = code == 0x7F;
    }
    v.Desc_Type_Data = entry->quantity;
    v.Description = v.Desc_Type_Data;

    if (!manufacturerVifes) {
        bool indexSet = firstCombinable == 1;
        for (int i = firstCombinable; i < stored; ++i) {
            const std::uint8_t e = vifes[static_cast<std::size_t>(i)] & 0x7F;
            const VifeEntry* meaning = nullptr;
            if (e == 0x7C && i + 1 < stored) {
                meaning = &combinableVifeFC(vifes[static_cast<std::size_t>(++i)]);
            } else {
                meaning = &combinableVife(e);
            }
            v.Description += " - ";
            v.Description += meaning->text;
            if (!indexSet) {
                v.Type_Data_Vife = meaning->index;
                indexSet = true;
            }
            if (e >= 0x70 && e <= 0x77) q.correction += (e & 0x07) - 6;
            if (e == 0x7D) q.correction += 3;
            if (e == 0x7F) break;  // the rest is manufacturer specific
        }
    }

    if (code == 0x7C) {
        v.Desc_Type_Data = v.VIF_ASCII;
        v.Description = v.VIF_ASCII + v.Description.substr(entry->quantity.size());
    }
    q.vif = entry->known ? entry : nullptr;
    return q;
}

// Decodes one data record starting at a DIF other than 0x0F, 0x1F and 0x2F.
// Returns false when the rest of the telegram cannot be followed.
bool decodeRecord(Reader& r, std::uint8_t dif, TVariable_MBus& v)
{
    v.dif = dif;
    v.dimension = dif & 0x0F;
    v.function_fild = (dif >> 4) & 0x03;
    v.storage_number = (dif >> 6) & 0x01;
    v.FunctionFieldStr = functionFieldText(v.function_fild);

    bool more = (dif & 0x80) != 0;
    int count = 0;
    while (more) {
        std::uint8_t e = 0;
        if (!r.next(e)) {
            markError(v, kErrorNotDecodable);
            v.numdife = count;
            v.DataFieldStr = v.descdim = dataFieldText(v.dimension);
            return false;
        }
        if (count < kMaxExtensions) {
            v.storage_number |= static_cast<std::uint64_t>(e & 0x0F) << (1 + 4 * count);
            v.tarif |= static_cast<std::uint32_t>((e >> 4) & 0x03) << (2 * count);
            v.device |= static_cast<std::uint32_t>((e >> 6) & 0x01) << count;
        } else {
            markError(v, kErrorNotDecodable);
        }
        appendListByte(v.DIFE_List, e);
        ++count;
        more = (e & 0x80) != 0;
    }
    v.numdife = count;

    if (v.dimension == 15) {
        // Special functions other than manufacturer data and filler: structure unknown.
        v.DataFieldStr = v.descdim = dataFieldText(v.dimension);
        markError(v, kErrorDataType);
        return false;
    }

    bool truncated = false;
    const Quantity q = readVif(r, v, truncated);
    const VifEntry* vif = q.vif;
    if (truncated) {
        v.DataFieldStr = v.descdim = dataFieldText(v.dimension);
        markError(v, kErrorNotDecodable);
        return false;
    }

    int length = dataFieldLength(v.dimension);
    int lvar = -1;
    if (v.dimension == 13) {
        std::uint8_t l = 0;
        if (!r.next(l)) {
            v.DataFieldStr = v.descdim = dataFieldText(v.dimension);
            markError(v, kErrorNotDecodable);
            return false;
        }
        lvar = l;
        if (l <= 0xBF)
            length = l;
        else if (l <= 0xCF)
            length = l - 0xC0;
        else if (l <= 0xDF)
            length = l - 0xD0;
        else if (l <= 0xEF)
            length = l - 0xE0;
        else if (l <= 0xFA)
            length = l - 0xF0;
        else
            length = -1;
    }
    v.DataFieldStr = v.descdim = dataFieldText(v.dimension, lvar);
    if (length < 0) {
        // Reserved LVAR: the length of the data is unknown, the rest cannot be followed.
        markError(v, kErrorDataType);
        return false;
    }
    std::span<const std::uint8_t> data;
    if (!r.take(static_cast<std::size_t>(length), data)) {
        setData(v, r.rest());
        markError(v, kErrorNotDecodable);
        return false;
    }
    setData(v, data);
    interpretData(v, data, lvar, q);
    if (vif && vif->form == ValueForm::TimePoint && (v.vifvalue & 0x7F) == 0x6D) {
        if (data.size() == 6) v.Desc_Type_Data = "Time Point Date and Time (Type I)";
        if (data.size() == 3) v.Desc_Type_Data = "Time Point Time (Type J)";
        if (data.size() == 6 || data.size() == 3)
            v.Description = v.Desc_Type_Data + v.Description.substr(vif->quantity.size());
    }
    return true;
}

TVariable_MBus manufacturerData(std::uint8_t dif, std::span<const std::uint8_t> rest)
{
    TVariable_MBus v;
    v.dif = dif;
    v.dimension = dif & 0x0F;
    v.function_fild = (dif >> 4) & 0x03;
    v.FunctionFieldStr = functionFieldText(v.function_fild);
    v.DataFieldStr = v.descdim = dataFieldText(v.dimension);
    v.Description = v.Desc_Type_Data = kManufacturerDataText;
    setData(v, rest);
    v.ValueStr = toHex(rest, "");
    v.errata = true;
    v.sterror = kErrorManufacturerData;
    return v;
}

// Fixed data structure (CI 0x73 / 0x77): identification, access number, status, medium and
// units, two counters.
void decodeFixed(std::span<const std::uint8_t> f, DecodedTelegram& t)
{
    const std::size_t n = f.size();
    if (n < 7 + 16 + 2) {
        t.valid = false;
        t.error = "fixed data structure too short";
        return;
    }
    t.idNumber = static_cast<std::uint32_t>(littleEndian(f.subspan(7, 4)));
    t.idText = identificationText(t.idNumber);
    t.accessNumber = f[11];
    t.status = f[12];
    const std::uint8_t mu1 = f[13];
    const std::uint8_t mu2 = f[14];
    t.medium = static_cast<std::uint8_t>(((mu2 & 0xC0) >> 4) | ((mu1 & 0xC0) >> 6));
    t.mediumText = mediumText(t.medium);
    t.manufacturerLetters = manufacturerLetters(0);
    const bool binary = (t.status & 0x80) != 0;
    const bool historic = (t.status & 0x40) != 0;
    for (int c = 0; c < 2; ++c) {
        TVariable_MBus v;
        const std::uint8_t unit = (c == 0 ? mu1 : mu2) & 0x3F;
        v.dimension = binary ? 4 : 12;
        v.storage_number = historic ? 1 : 0;
        v.FunctionFieldStr = functionFieldText(0);
        v.DataFieldStr = v.descdim = dataFieldText(v.dimension);
        v.Description = v.Desc_Type_Data = "Counter " + std::to_string(c + 1) + " (unit code $" +
                                           toHex(std::span(&unit, 1)) + ")";
        const auto d = f.subspan(15 + 4 * static_cast<std::size_t>(c), 4);
        setData(v, d);
        interpretData(v, d, -1, Quantity{});
        t.records.push_back(std::move(v));
    }
}

} // namespace

std::string identificationText(std::uint32_t id)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(id));
    return buf;
}

std::string formatNumber(double value)
{
    if (value == 0) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

DecodedTelegram decodeTelegram(std::span<const std::uint8_t> f)
{
    DecodedTelegram t;
    if (!isValidLongTelegram(f)) {
        t.error = f.size() < kMinLongTelegram ? "answer too short for a telegram"
                                              : "not a valid long frame (start, length, "
                                                "stop byte or checksum)";
        return t;
    }
    t.valid = true;
    t.address = f[5];
    t.ci = f[6];
    if (t.ci == 0x73 || t.ci == 0x77) {
        decodeFixed(f, t);
        return t;
    }
    const std::size_t end = f.size() - 2;
    t.idNumber = static_cast<std::uint32_t>(littleEndian(f.subspan(7, 4)));
    t.idText = identificationText(t.idNumber);
    t.manufacturer = static_cast<std::uint16_t>(f[11] | f[12] << 8);
    t.manufacturerLetters = manufacturerLetters(t.manufacturer);
    t.version = f[13];
    t.medium = f[14];
    t.mediumText = mediumText(t.medium);
    t.accessNumber = f[15];
    t.status = f[16];
    t.signature = static_cast<std::uint16_t>(f[17] | f[18] << 8);

    Reader r(f, kHeaderEnd, end);
    while (!r.atEnd()) {
        std::uint8_t dif = 0;
        r.next(dif);
        if (dif == 0x2F) continue;  // filler
        if (dif == 0x0F || dif == 0x1F) {
            t.records.push_back(manufacturerData(dif, r.rest()));
            if (dif == 0x1F) t.moreRecords = true;
            break;
        }
        TVariable_MBus v;
        const bool goOn = decodeRecord(r, dif, v);
        t.records.push_back(std::move(v));
        if (!goOn) break;
    }
    return t;
}

TSlave_MBus slaveFromTelegram(const DecodedTelegram& t)
{
    TSlave_MBus s;
    s.Primary_Addresss = t.address;
    s.Secondary_Addresss = t.idText;
    s.Manufacture = t.manufacturer;
    s.Version = t.version;
    s.Medium = t.medium;
    s.Status = t.status;
    s.descManufacture = t.manufacturerLetters;
    s.descmedium = t.mediumText;
    s.description = t.manufacturerLetters;
    return s;
}

} // namespace tess::mbus
