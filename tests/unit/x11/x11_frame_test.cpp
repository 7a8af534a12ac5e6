// The main window's client area, for the outer frame the layout gives.
#include <gtest/gtest.h>

#include <optional>

#include "vcl/x11/frame_extents.h"

namespace {

TEST(ClientPlacement, IsWhatTheFrameLeavesInsideTheLayoutsOuterSize) {
  const struct {
    std::optional<x11::FrameExtents> frame;
    x11::ClientPlacement client;
  } cases[] = {
      // no window manager: the classic frame, the client area at the layout's place
      {std::nullopt, {192, 114, 688, 453}},
      // left, right, top, bottom
      {x11::FrameExtents{1, 1, 20, 5}, {193, 134, 694, 455}},
      {x11::FrameExtents{0, 0, 0, 0}, {192, 114, 696, 480}},
      {x11::FrameExtents{4, 4, 23, 4}, {196, 137, 688, 453}},
      {x11::FrameExtents{400, 400, 300, 300}, {592, 414, 1, 1}},
  };
  for (const auto& c : cases) {
    const x11::ClientPlacement got = x11::PlaceClient(192, 114, 696, 480, c.frame);
    EXPECT_EQ(got.x, c.client.x);
    EXPECT_EQ(got.y, c.client.y);
    EXPECT_EQ(got.width, c.client.width);
    EXPECT_EQ(got.height, c.client.height);
  }
}

}  // namespace
