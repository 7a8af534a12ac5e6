// The main window's client area, for the outer frame the layout gives.
#include <gtest/gtest.h>

#include <optional>

#include "vcl/fltk/frame_extents.h"

namespace {

TEST(ClientPlacement, IsWhatTheFrameLeavesInsideTheLayoutsOuterSize) {
  const struct {
    std::optional<FrameExtents> frame;
    ClientPlacement client;
  } cases[] = {
      // no window manager: the classic frame, the client area at the layout's place
      {std::nullopt, {192, 114, 688, 453}},
      // left, right, top, bottom
      {FrameExtents{1, 1, 20, 5}, {193, 134, 694, 455}},
      {FrameExtents{0, 0, 0, 0}, {192, 114, 696, 480}},
      {FrameExtents{4, 4, 23, 4}, {196, 137, 688, 453}},
      {FrameExtents{400, 400, 300, 300}, {592, 414, 1, 1}},
  };
  for (const auto& c : cases) {
    const ClientPlacement got = PlaceClient(192, 114, 696, 480, c.frame);
    EXPECT_EQ(got.x, c.client.x);
    EXPECT_EQ(got.y, c.client.y);
    EXPECT_EQ(got.width, c.client.width);
    EXPECT_EQ(got.height, c.client.height);
  }
}

}  // namespace
