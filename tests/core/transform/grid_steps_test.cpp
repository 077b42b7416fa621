// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's steps on blocks made by hand: the first frame makes the grid,
// a later one is dropped in unless its step would write what the coding
// cannot carry, and then the grid keeps what it had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/transform/grid_steps.h"
#include "support/said.h"

namespace quiltwin {
namespace {

using quiltwin::testing::said;

// A grey image of blocks_wide x 1 blocks, every DC value dc, all tables 1.
BlockImage grey(JDIMENSION blocks_wide, JCOEF dc) {
  BlockImage b;
  b.components = 1;
  b.color = JCS_GRAYSCALE;
  b.width = blocks_wide * DCTSIZE;
  b.height = DCTSIZE;
  b.sampling.count = 1;
  b.sampling.h[0] = b.sampling.v[0] = 1;
  std::fill(std::begin(b.tables.q[0]), std::end(b.tables.q[0]), UINT16{1});
  b.planes.resize(1);
  b.planes[0].resize(blocks_wide, 1);
  for (JDIMENSION x = 0; x < blocks_wide; ++x) b.planes[0].coef[x * DCTSIZE2] = dc;
  return b;
}

// A row of cells of one block each.
GridPlan row_of(int cells, CodingMethod coding) {
  GridPlan plan;
  plan.width = 8 * cells;
  plan.height = 8;
  plan.coding = coding;
  for (int i = 0; i < cells; ++i) {
    GridCell c;
    c.x = 8 * i;
    plan.cells.push_back(c);
  }
  return plan;
}

struct Steps {
  GridPlan plan;
  std::vector<CellOutcome> outcomes;
  GridSteps steps{plan, outcomes};

  explicit Steps(int cells, CodingMethod coding = CODING_STANDARD) : plan(row_of(cells, coding)), outcomes(cells) {
    Grid& g = steps.grid();
    g.components = 1;
    g.color = JCS_GRAYSCALE;
    g.sampling.count = 1;
    g.sampling.h[0] = g.sampling.v[0] = 1;
    g.width = plan.width;
    g.height = plan.height;
    g.layout = layout_for(1, g.sampling.h, g.sampling.v, g.width, g.height, 8);
    EXPECT_TRUE(allocate_arrays(&g, 1 << 20));
    g.dc[0].assign(cells, 0);
    g.owner[0].assign(cells, 0);
  }
  void add(int i, BlockImage frame) {
    steps.summarize(i, frame);
    i == 0 ? steps.place_first(frame) : steps.place(i, frame);
  }
};

TEST(GridSteps, AFrameWhoseStepTheCodingCannotCarryIsLeftOut) {
  Steps s(3);
  s.add(0, grey(1, 0));
  s.add(1, grey(1, 2100));  // a DC difference of 2100: Huffman carries 2047 at 8 bits
  s.add(2, grey(1, 40));
  s.steps.run();
  ASSERT_TRUE(s.steps.made());
  EXPECT_TRUE(s.outcomes[0].placement.ok);
  EXPECT_FALSE(s.outcomes[1].placement.ok);
  EXPECT_NE(said(s.outcomes[1].placement).find("Coefficient out of range for Huffman coding"), std::string::npos)
      << said(s.outcomes[1].placement);
  EXPECT_NE(said(s.outcomes[1].placement).find("arithmetic coding can carry it"), std::string::npos);
  EXPECT_TRUE(s.outcomes[2].placement.ok);
  s.steps.express_in_final_tables();
  const Grid& g = s.steps.grid();
  EXPECT_EQ(g.rows[0][0][0][0], 0);
  EXPECT_EQ(g.rows[0][0][1][0], 0);  // left out: the grid's grey
  EXPECT_EQ(g.rows[0][0][2][0], 40);
}

TEST(GridSteps, ArithmeticCodingCarriesTheSameStep) {
  Steps s(2, CODING_ARITHMETIC);
  s.add(0, grey(1, 0));
  s.add(1, grey(1, 2100));
  s.steps.run();
  EXPECT_TRUE(s.outcomes[1].placement.ok) << said(s.outcomes[1].placement);
}

}  // namespace
}  // namespace quiltwin
