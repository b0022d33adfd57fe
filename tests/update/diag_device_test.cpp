// The stand-in gateway's side of the diagnostics exchange.
#include <gtest/gtest.h>

#include "update/diag_device.h"

namespace tess::diag {
namespace {

TEST(DiagDevice, WrittenStatusIsReadBack) {
  DiagDevice device;
  std::vector<bool> disabled(kPollCount, false);
  disabled[1] = disabled[1023] = true;
  EXPECT_FALSE(device.handle(writeStatusRequest(disabled)).has_value());
  const auto reply = device.handle(readStatusRequest());
  ASSERT_TRUE(reply.has_value());
  ASSERT_EQ(reply->size(), 129u);
  EXPECT_EQ((*reply)[0], 0xB0);
  EXPECT_EQ((*reply)[1], 0x02);
  EXPECT_EQ((*reply)[128], 0x80);
  const Reply parsed = parseReply(*reply, ReplyKind::Status);
  EXPECT_EQ(std::get<StatusReply>(parsed).disabled, disabled);
}

TEST(DiagDevice, SlaveCommandSwitchesEveryPollOfThatSlave) {
  DiagDevice device({1, 2, 1, 3});
  EXPECT_FALSE(device.handle(slavePollsRequest(1, false)).has_value());
  EXPECT_TRUE(device.disabled(1));
  EXPECT_FALSE(device.disabled(2));
  EXPECT_TRUE(device.disabled(3));
  EXPECT_FALSE(device.disabled(4));
  device.handle(slavePollsRequest(1, true));
  EXPECT_FALSE(device.disabled(1));
  EXPECT_FALSE(device.disabled(3));
}

TEST(DiagDevice, PollCommandCountsFromZero) {
  DiagDevice device;
  device.handle(onePollRequest(0, false));
  device.handle(onePollRequest(255, false));
  EXPECT_TRUE(device.disabled(1));
  EXPECT_TRUE(device.disabled(256));
  EXPECT_FALSE(device.disabled(2));
}

TEST(DiagDevice, AnswersErrorsAndTransparentMode) {
  DiagDevice device;
  device.setErrors(1, 0x01020304);
  device.setErrors(1024, 7);
  const auto errors = device.handle(readErrorsRequest());
  ASSERT_EQ(errors->size(), 1u + 4 * 1024);
  EXPECT_EQ((*errors)[1], 0x04);
  EXPECT_EQ((*errors)[4], 0x01);
  EXPECT_EQ((*errors)[1 + 4 * 1023], 7);
  EXPECT_EQ(*device.handle(readTransparentRequest()), (Bytes{0xB4, 0x00}));
  device.handle(writeTransparentRequest(true));
  EXPECT_EQ(*device.handle(readTransparentRequest()), (Bytes{0xB4, 0x01}));
}

TEST(DiagDevice, IgnoresRequestsOfTheWrongLengthAndUnknownCodes) {
  DiagDevice device({5});
  const Bytes cases[] = {{},           {0xB1, 0xFF},       {0xB3},       {0xB3, 0x01, 0x00},
                         {0xB5, 0x05}, {0xB5, 0x00, 0x01}, {0xB6, 0x00}, {0x42}};
  for (const Bytes& request : cases)
    EXPECT_FALSE(device.handle(request).has_value());
  EXPECT_FALSE(device.transparent());
  for (int poll = 1; poll <= kPollCount; ++poll)
    ASSERT_FALSE(device.disabled(poll)) << poll;
}

} // namespace
} // namespace tess::diag
