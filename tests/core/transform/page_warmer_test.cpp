// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transform/page_warmer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quiltwin {
namespace {

// Faulting pages in leaves what they hold alone, written before it starts
// or while it runs, in ranges given in any order.
TEST(PageWarmer, LeavesWhatTheMemoryHoldsAlone) {
  constexpr std::size_t kBytes = 32 << 20, kHalf = kBytes / 2;
  std::unique_ptr<std::uint8_t, decltype(&std::free)> memory(static_cast<std::uint8_t*>(std::malloc(kBytes)),
                                                             &std::free);
  ASSERT_TRUE(memory);
  std::uint8_t* m = memory.get();
  std::memset(m, 0xA5, kHalf);  // held before
  PageWarmer warmer;
  for (std::size_t end = kBytes; end > 0; end -= kBytes / 8) warmer.add(m + end - kBytes / 8, kBytes / 8);
  warmer.start();
  EXPECT_TRUE(warmer.started());
  for (std::size_t at = kBytes; at > kHalf; at -= 4096) m[at - 1] = static_cast<std::uint8_t>(at >> 12);
  warmer.finish();
  for (std::size_t at = 0; at < kHalf; at += 4093) ASSERT_EQ(m[at], 0xA5) << at;
  for (std::size_t at = kBytes; at > kHalf; at -= 4096) ASSERT_EQ(m[at - 1], static_cast<std::uint8_t>(at >> 12)) << at;
}

}  // namespace
}  // namespace quiltwin
