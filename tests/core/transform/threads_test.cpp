// SPDX-License-Identifier: GPL-3.0-or-later
// Operations on several threads at once each get their own result.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/transform/jpeg_transform.h"
#include "support/jpeg_fixtures.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using namespace quiltwin::testing;

// Runs five crops with different expected outcomes twenty times each, on 100 threads started
// without waiting for one another. Neighbouring threads take different cases, so a result or
// reason leaking from one operation into another can show up as a mismatch. Outcomes are checked
// only after every thread has joined.
TEST(Threads, EachOperationGetsItsOwnResultAndMessage) {
  TempDir dir;
  const std::string good = dir.file("good.jpg"), text = dir.file("text.jpg");
  write_file(good, make_jpeg(sized(256, 192)));
  write_file(text, {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
  struct Case {
    std::string src;
    int w;
    std::uint64_t memory;
    bool ok;
    ReasonCode code;
  };
  const Case cases[] = {
      {good, 64, std::uint64_t(1) << 30, true, ReasonCode::None},
      {text, 64, std::uint64_t(1) << 30, false, ReasonCode::NotJpeg},
      {good, 0, std::uint64_t(1) << 30, false, ReasonCode::FrameOutside},
      {good, 64, 1024, false, ReasonCode::OverMemoryLimit},
      {dir.file("missing.jpg"), 64, std::uint64_t(1) << 30, false, ReasonCode::NotFound},
  };
  constexpr int kRounds = 20;
  const int n = sizeof cases / sizeof cases[0];
  // Full size before any thread starts: each thread writes only its own element, so no lock is
  // needed as long as the vector never grows.
  std::vector<TransformResult> results(n * kRounds);
  std::vector<std::thread> threads;
  // t is copied because the loop goes on changing it; the rest is captured by reference and must
  // outlive the joins.
  for (int t = 0; t < n * kRounds; ++t)
    threads.emplace_back([&, t] {
      // Thread 7 takes case 7 % 5 = 2, the zero width.
      const Case& c = cases[t % n];
      TransformControl control;
      control.memory_limit = c.memory;
      results[t] = crop_jpeg_file(c.src, dir.file("out" + std::to_string(t) + ".jpg"), {c.w, 48, 16, 16}, "",
                                  CODING_STANDARD, COPY_ALL, control);
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < n * kRounds; ++t) {
    const Case& c = cases[t % n];
    EXPECT_EQ(results[t].ok, c.ok) << t << ": " << said(results[t]);
    EXPECT_EQ(results[t].reason.code, c.code) << t << ": " << said(results[t]);
  }
}

}  // namespace
}  // namespace quiltwin
