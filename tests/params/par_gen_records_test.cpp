#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "compiler/param_families.h"
#include "params/par_gen_check.h"
#include "params/par_gen_descriptors.h"
#include "params/par_gen_rows.h"

namespace tess {
namespace {

// The dialog, the check and the bank layouts are views of the parameter records: each must name
// only records the variant has, and take the record's range and defaults.

TEST(ParGenRecords, TheCheckRunsEachCheckedRangeOnce) {
  for (const VariantInfo& info : allVariants()) {
    const Variant v = info.variant;
    std::vector<std::string> expected;
    for (const ParamDescriptor* d : descriptorsFor(v))
      if (d->hasKey() && d->checkedIn(v)) expected.push_back(d->key());
    std::vector<std::string> checked = rangeCheckKeys(v);
    for (const std::string& key : checked) {
      const ParamDescriptor* d = findDescriptor(v, key);
      ASSERT_NE(d, nullptr) << v << " " << key;
      EXPECT_TRUE(d->checkedIn(v)) << v << " " << key;
    }
    std::sort(expected.begin(), expected.end());
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, expected) << v;
  }
}

TEST(ParGenRecords, EveryDialogRowShowsRecordsOfItsVariant) {
  for (const VariantInfo& info : allVariants())
    for (const GroupSpec* g : groupsFor(info.variant))
      for (const RowSpec* row : rowsFor(info.variant, g->objectName)) {
        // The row's first field is the variant's by construction; the others are shown where
        // the variant has them, but a key that no variant has is a misspelt one.
        EXPECT_NE(findDescriptor(info.variant, row->keys.front()), nullptr);
        for (const char* key : row->keys)
          EXPECT_TRUE(
              std::any_of(allVariants().begin(), allVariants().end(),
                          [&](const VariantInfo& i) { return findDescriptor(i.variant, key); }))
              << info.variant << " " << g->objectName << " " << key;
      }
}

// The element (or, for an address, its first octet) a layout row reads.
std::string elementOf(const FieldSpec& f) {
  if (f.rule == Rule::Ip) return std::string(f.key) + "IP1";
  if (f.rule == Rule::Mask) return std::string(f.key) + "SM1";
  if (f.rule == Rule::Gateway) return std::string(f.key) + "GAT1";
  return f.key;
}

TEST(ParGenRecords, EveryBankFieldNamesARecordAndTakesItsBankDefault) {
  int numbers = 0;
  for (const VariantInfo& info : allVariants()) {
    const Variant v = info.variant;
    const ParamReaderSpec& reader = paramReader(v == 36 ? 9 : v);
    for (const auto& rows : reader.fromFile)
      for (const FieldSpec& f : rows) {
        if (!f.key) continue;
        // A family's layout may read an element only some of its variants have (the others
        // get the default); a key no variant has is a misspelt one.
        const std::string element = elementOf(f);
        for (const std::string& e : {element, f.key2 ? std::string(f.key2) : element})
          EXPECT_TRUE(std::any_of(allVariants().begin(), allVariants().end(),
                                  [&](const VariantInfo& i) { return findElement(i.variant, e); }))
              << v << " " << e << " at " << f.offset;
        const ParamDescriptor* d = findElement(v, element);
        if (d && (f.rule == Rule::Int || f.rule == Rule::IfSwitch)) {
          EXPECT_EQ(f.value, bankDefault(*d)) << v << " " << element << " at " << f.offset;
          ++numbers;
        }
      }
  }
  EXPECT_GT(numbers, 100);
}

// The I/O sizes whose defaults differ by context keep each one in the record.
TEST(ParGenRecords, SizeDefaultsAreNamedPerContext) {
  struct Case {
    Variant variant;
    const char* dialog;
    long long bank, description;
  } const cases[] = {{0, "1439", 1440, 1438},
                     {8, "1439", 1440, 1440},
                     {1, "1439", 1438, 1438},
                     {31, "1439", 1438, 512},
                     {20, "1023", 496, 1024}};
  for (const Case& c : cases)
    for (const char* element : {"PROFINET_NB_IN", "PROFINET_NB_OUT"}) {
      const ParamDescriptor* d = findElement(c.variant, element);
      ASSERT_NE(d, nullptr);
      EXPECT_STREQ(d->def, c.dialog) << c.variant << " " << element;
      EXPECT_EQ(bankDefault(*d), c.bank) << c.variant << " " << element;
      EXPECT_EQ(descriptionDefault(*d), c.description) << c.variant << " " << element;
    }
}

} // namespace
} // namespace tess
