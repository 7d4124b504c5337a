/*
 * Checks the player's low-level card routines by comparing every port access they make, in order,
 * with an expected list. The reset's list is read from a trace file and moved to the base port in
 * use; the shorter ones are built with CardSequence. Each test runs its calls inside a Rig and
 * then reads the card's log. The reset test also runs a fast timer whose handler notes the log's
 * length, to show that no interrupt cuts into the sequence.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cpu.h"
#include "platform/hw/pc.h"
#include "platform/ports.h"
#include "player/card_access.h"
#include "player/player.h"
#include "player/player_state.h"
#include "test_support.h"

namespace pc = platform::pc;

namespace {

using namespace player;
using player_test::CardSequence;
using player_test::Rig;
using player_test::SameAccesses;

// The reset's accesses as reset_card.trace lists them, at the given base
// port; a line it cannot read fails the test.
std::vector<player_test::PortAccess> ExpectedReset(uint16_t base) {
  std::ifstream trace(RESET_TRACE);
  EXPECT_TRUE(trace.is_open()) << RESET_TRACE;
  std::vector<player_test::PortAccess> accesses;
  std::string line;
  for (int number = 1; std::getline(trace, line); ++number) {
    // Without a # find returns npos, and substr then keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string kind;
    unsigned offset = 0, value = 0;
    if (!(fields >> kind)) continue;
    char plus = 0;
    // std::hex stays set on the stream, so the value read further down is hexadecimal too.
    fields >> plus >> std::hex >> offset;
    const bool write = kind == "out8" || kind == "out16";
    if (write) fields >> value;
    std::string rest;
    // Reading `rest` must fail, or there is surplus text on the line. A kind that is neither a
    // write nor in8 is refused here as well.
    if (plus != '+' || fields.fail() || (fields >> rest) || (!write && kind != "in8") || offset > 0x10F ||
        value > (kind == "out8" ? 0xFFu : 0xFFFFu)) {
      ADD_FAILURE() << RESET_TRACE << ":" << number << ": cannot read \"" << line << "\"";
      continue;
    }
    const auto k = kind == "out8" ? player_test::PortAccess::kOut8
                 : kind == "out16" ? player_test::PortAccess::kOut16 : player_test::PortAccess::kIn8;
    accesses.push_back({k, uint16_t(base + offset), uint16_t(value)});
  }
  return accesses;
}

// A timer handler that notes how far the card's log had got when it ran.
player_test::PortRecorder* watchedCard;
std::vector<size_t> logSizesAtInterrupts;
// The handler must signal end of interrupt, or the controller would hold back further timer
// interrupts. watchedCard has to be set before it is installed.
void NotingTimer() {
  logSizesAtInterrupts.push_back(watchedCard->log.size());
  platform::Out8(pc::kPicCommandPort, pc::kPicEndOfInterrupt);
}

TEST(ResetCard, ExactSequenceWithTheTimerHeldOff) {
  Rig rig;
  player_test::PortRecorder& card = rig.Card();
  watchedCard = &card;
  logSizesAtInterrupts.clear();
  rig.Run([&] {
    platform::SetInterruptVector(pc::kTimerVector, platform::HandlerAddress(NotingTimer));
    platform::Out8(pc::kPitControlPort, pc::kPitCounter0SquareWave);  // a timer far faster than the reset
    // Divisor 20, low byte first, makes the timer fire about every 17 microseconds. The 0, 0
    // written after the reset stands for 65536, the slowest rate.
    platform::Out8(pc::kPitCounter0Port, 20);
    platform::Out8(pc::kPitCounter0Port, 0);
    ResetCard();
    platform::Out8(pc::kPitControlPort, pc::kPitCounter0SquareWave);
    platform::Out8(pc::kPitCounter0Port, 0);
    platform::Out8(pc::kPitCounter0Port, 0);
  });
  std::vector<player_test::PortAccess> expected = ExpectedReset(0x220);
  EXPECT_TRUE(SameAccesses(expected, card.log));
  ASSERT_FALSE(logSizesAtInterrupts.empty());
  // The first interrupt must find the whole reset in the log; a smaller size means it ran before
  // the sequence was complete.
  EXPECT_EQ(logSizesAtInterrupts.front(), expected.size()) << "the timer ran inside the reset";
}

TEST(PlayerInit, ResetsAtTheBasePortThenTurnsLineInputOff) {
  Rig rig;
  rig.Run([&] {
    SetBasePort(0x240);
    PlayerInit();
  });
  std::vector<player_test::PortAccess> expected = ExpectedReset(0x240);
  // The one access beyond the reset is a write of 1 to the base port itself.
  expected.push_back({player_test::PortAccess::kOut8, 0x240, 1});
  EXPECT_TRUE(SameAccesses(expected, rig.Card().log));
}

TEST(SilenceVoices, StopsTheSongsVoicesFromTheLast) {
  for (uint16_t count : {4, 6, 8}) {
    Rig rig;
    rig.Run([&] {
      module.channelCount = count;
      SilenceVoices();
    });
    CardSequence expected;
    // With 4 channels the order is voice 3, 2, 1, 0, each selected before its two control writes.
    for (int v = count - 1; v >= 0; --v)
      expected.Select(uint8_t(v)).Reg8(gf1::kVoiceControl, 3).Reg8(gf1::kVolumeControl, 3);
    EXPECT_TRUE(SameAccesses(expected.Accesses(), rig.Card().log)) << count << " channels";
  }
}

TEST(CardAccess, LocationPairAndSampleByteForms) {
  // The high word is the address shifted right by 7, and the low word holds the remaining 7 bits
  // at its top: 0x12345 gives 0x0246 and 0x8A00.
  EXPECT_EQ(gf1::LocationHigh(0x12345), 0x0246);
  EXPECT_EQ(gf1::LocationLow(0x12345), 0x8A00);
  EXPECT_EQ(gf1::LocationHigh(0xFFFFF), 0x1FFF);
  EXPECT_EQ(gf1::LocationLow(0xFFFFF), 0xFE00);
  Rig rig;
  rig.Run([&] {
    SetVoicePan(5, 11);
    SetLocation(gf1::kCurrentHigh, 0x12345);
    WriteSampleByte(0x1ABCD, 0x7F);
  });
  CardSequence expected;
  expected.Select(5).Reg8(gf1::kPan, 11);
  expected.Reg16(gf1::kCurrentHigh, 0x0246).Reg16(gf1::kCurrentLow, 0x8A00);
  // The address goes out as its low 16 bits, then the bits above them, and only then the data
  // byte.
  expected.Reg16(gf1::kMemoryAddressLow, 0xABCD).Reg8(gf1::kMemoryAddressHigh, 0x01).Out(gf1::kMemoryData, 0x7F);
  EXPECT_TRUE(SameAccesses(expected.Accesses(), rig.Card().log));
}

}  // namespace
