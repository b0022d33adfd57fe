// A reused result keeps records of earlier telegrams (and records set aside per thread): every
// field must still come out as in a fresh decode, whatever the earlier telegrams held.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "mbus/mbus_decoder.h"
#include "telegram_builder.h"

namespace tess::mbus {
namespace {

std::string allFields(const TVariable_MBus& v) {
  std::ostringstream s;
  s << v.dato_A << '|' << v.dato_B << '|' << v.dimension << '|' << v.function_fild << '|'
    << v.storage_number << '|' << v.tarif << '|' << v.device << '|' << v.type_data << '|'
    << v.Type_Data_Vife << '|' << v.errata << '|' << v.sterror << '|' << v.nbyte << '|' << v.descdim
    << '|' << v.numdife << '|' << v.numvife << '|' << int{v.vifvalue} << '|' << int{v.PrinVIFE}
    << '|' << int{v.dif} << '|' << v.DIFE_List << '|' << v.VIFE_List << '|' << v.Data_Hex << '|'
    << v.raw.size() << '|' << v.VIF_ASCII << '|' << v.Description << '|' << v.Desc_Type_Data << '|'
    << v.datagiorno << '|' << v.tempo << '|' << v.ValueStr << '|' << v.FunctionFieldStr << '|'
    << v.DataFieldStr << '|' << v.Is_BCD << '|' << v.Enable << '|' << v.hasNumber << '|'
    << v.numericValue;
  for (std::uint8_t b : v.raw)
    s << ' ' << int{b};
  return s.str();
}

TEST(DecodeReuse, EveryFieldMatchesAFreshDecodeOverMixedTelegrams) {
  std::mt19937 random(1412);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(1, 150); // the frame length fits a byte
  // Records that decode (time points, BCD, text, VIFEs) between random bytes, so that records of
  // every kind follow each other in the same slots.
  const Bytes known[] = {
      {0x04, 0x6D, 0x0B, 0x0B, 0xCD, 0x13},             // date and time
      {0x0C, 0x13, 0x21, 0x43, 0x05, 0x00},             // BCD volume
      {0x0D, 0xFD, 0x11, 0x03, 0x43, 0x42, 0x41},       // text
      {0x84, 0x40, 0x86, 0x3B, 0x23, 0x00, 0x00, 0x00}, // DIFE and VIFE
      {0x05, 0x5B, 0x2B, 0x4B, 0xAC, 0x41},             // real
      {0x02, 0x7C, 0x02, 0x41, 0x42, 0x05, 0x00},       // plain-text unit
      {0x0F, 0x01, 0x02, 0x03},                         // manufacturer data
  };
  DecodedTelegram reused;
  for (int i = 0; i < 3000; ++i) {
    Bytes records;
    const int parts = 1 + i % 7;
    for (int p = 0; p < parts; ++p) {
      const Bytes& k = known[static_cast<std::size_t>(byte(random)) % std::size(known)];
      if (k[0] != 0x0F || p + 1 == parts) records.insert(records.end(), k.begin(), k.end());
    }
    if (i % 3 == 0)
      for (int n = length(random); n > 0; --n)
        records.push_back(static_cast<std::uint8_t>(byte(random)));
    const Bytes frame = test::buildTelegram(records);
    const DecodedTelegram fresh = decodeTelegram(frame);
    decodeTelegramInto(frame, reused);
    ASSERT_EQ(reused.records.size(), fresh.records.size());
    for (std::size_t r = 0; r < fresh.records.size(); ++r)
      ASSERT_EQ(allFields(reused.records[r]), allFields(fresh.records[r])) << i << " record " << r;
    // A caller may change its copy (untick a record, take its texts away).
    for (TVariable_MBus& v : reused.records) {
      v.Enable = false;
      v.Description = "changed";
      v.hasNumber = !v.hasNumber;
    }
  }
}

} // namespace
} // namespace tess::mbus
