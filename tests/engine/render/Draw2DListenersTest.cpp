/*
 * Checks that a prepare listener can remove itself and others and add a new one during the call,
 * with changes showing next frame.
 */
#include "engine/render/Draw2D.h"

#include <gtest/gtest.h>

using namespace engine::render;

// Canvases come and go while the frame is being prepared.
TEST(Draw2DListeners, ListenersMayAddAndRemoveListenersWhileBeingCalled) {
  std::vector<std::string> calls;
  int self = 0, later = 0;
  const int other = Draw2D::AddPrepareListener([&] { calls.push_back("other"); });
  // Captures by reference because its own id is assigned only after registration returns.
  self = Draw2D::AddPrepareListener([&] {
    calls.push_back("self");
    Draw2D::RemovePrepareListener(self);
    Draw2D::RemovePrepareListener(other);
    later = Draw2D::AddPrepareListener([&] { calls.push_back("later"); });
  });
  Draw2D::BeginFrame();
  Draw2D::EndFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"other", "self"}));  // the newcomer waits a frame
  calls.clear();
  Draw2D::BeginFrame();
  Draw2D::EndFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"later"}));
  // The listener refers to this test's locals, so it must go before they do.
  Draw2D::RemovePrepareListener(later);
}
