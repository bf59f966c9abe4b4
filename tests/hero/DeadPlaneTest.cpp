// The rope-driven damaging plate: its trip out and back, its speed curves and
// a plate that has nowhere to go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "hero/DeadPlane.h"

namespace {

using engine::Vector3;

// Builds plates from a JSON template and drives them in two ways: by calling FixedUpdate directly,
// which tests the plate's own logic, or through the runtime when a body has to carry it.
class DeadPlaneTest : public ::testing::Test {
 protected:
  engine::Runtime rt;

  // The plate at (0, 1, 0) with the given offset and curves (JSON), with or without its body.
  DeadPlane* Make(const std::string& offset, const std::string& out, const std::string& back, bool body = false) {
    // The offset and the curves are pasted in as raw JSON, so callers must pass complete, valid
    // values.
    std::string components = R"([ { "type": "BoxCollider", "size": [2, 0.2, 2] }, )";
    // Kinematic and without gravity, so that the plate alone decides where the body goes.
    if (body) components += R"({ "type": "Rigidbody", "isKinematic": true, "useGravity": false }, )";
    components += R"({ "type": "DeadPlane", "m_PlayerDamage": 5, "m_ActivateOffset": )" + offset +
                  R"(, "ActivateSpeed": )" + out + R"(, "DeactivateSpeed": )" + back + " } ]";
    engine::SceneObject* t = engine::Templates::Register(
        "TestDeadPlane",
        engine::Json::parse(R"({ "name": "TestDeadPlane", "position": [0, 1, 0], "components": )" + components + "}"));
    // The test works on an instance and not on the registered template.
    return engine::Instantiate(t)->GetComponent<DeadPlane>();
  }
  // Steps without the runtime: the body-less plate moves its transform at once.
  static void Steps(DeadPlane* plate, int n) {
    for (int i = 0; i < n; ++i) plate->FixedUpdate();
  }
  static float Height(DeadPlane* plate) { return plate->transform()->position().y; }
};

// Constant 5 out and 10 back: 0.1 and 0.2 a step over a travel of 2.
constexpr const char* kOut = R"({ "keys": [ { "time": 0, "value": 5 }, { "time": 1, "value": 5 } ] })";
// Two equal keys make the curve flat, so the speed does not depend on the position. At 0.02 s a
// step, 10 gives 0.2, and the travel of 2 takes about 10 steps.
constexpr const char* kBack = R"({ "keys": [ { "time": 0, "value": 10 }, { "time": 1, "value": 10 } ] })";

TEST_F(DeadPlaneTest, GoesOutRestsOneStepAndComesBackAtItsOwnSpeed) {
  DeadPlane* plate = Make("[0, 2, 0]", kOut, kBack);
  EXPECT_EQ(plate->State(), ActiveState::Deactivate);
  EXPECT_EQ(plate->ActivatePosition(), Vector3(0, 3, 0));
  EXPECT_FLOAT_EQ(plate->ActivateDistance(), 2);
  Steps(plate, 5);
  EXPECT_FLOAT_EQ(Height(plate), 1);  // nothing moves it until the rope does

  // The plate needs no rope to be given; null starts the trip as well.
  plate->Activate(nullptr);
  EXPECT_EQ(plate->State(), ActiveState::ActiveProcess);
  // Ten steps of 0.1 raise it from 1 to 2, half of the way, so it must still be moving.
  Steps(plate, 10);
  EXPECT_NEAR(Height(plate), 2, 1e-4f);
  EXPECT_EQ(plate->State(), ActiveState::ActiveProcess);
  float highest = 0;
  // About 20 steps out, one at rest and 10 back fit into 40, so the full cycle ends inside the
  // loop.
  for (int i = 0; i < 40; ++i) {
    plate->FixedUpdate();
    highest = std::max(highest, Height(plate));
  }
  EXPECT_FLOAT_EQ(highest, 3);  // never past the end
  EXPECT_EQ(plate->State(), ActiveState::Deactivate);
  EXPECT_FLOAT_EQ(Height(plate), 1);
}

TEST_F(DeadPlaneTest, ArrivesOnTheStepThatReachesTheEndThenTurnsBackOnTheNext) {
  DeadPlane* plate = Make("[0, 2, 0]", kOut, kBack);
  plate->Activate(nullptr);
  int out = 0;
  // The limit of 100 turns a plate that never arrives into a failed check instead of an endless
  // loop.
  while (plate->State() == ActiveState::ActiveProcess && out < 100) {
    plate->FixedUpdate();
    ++out;
  }
  // 2 over 0.1 is 20 steps. One more or less is allowed, since adding 0.1 in floats may fall just
  // short of the end.
  EXPECT_NEAR(out, 20, 1);
  EXPECT_EQ(plate->State(), ActiveState::Activate);
  EXPECT_EQ(plate->transform()->position(), Vector3(0, 3, 0));
  // The step after the arrival only turns the state round; the way back is counted from the next
  // one.
  plate->FixedUpdate();
  EXPECT_EQ(plate->State(), ActiveState::DeactiveProcess);
  int back = 0;
  while (plate->State() == ActiveState::DeactiveProcess && back < 100) {
    plate->FixedUpdate();
    ++back;
  }
  EXPECT_NEAR(back, 10, 1);
  EXPECT_EQ(plate->State(), ActiveState::Deactivate);
  EXPECT_EQ(plate->transform()->position(), Vector3(0, 1, 0));
}

TEST_F(DeadPlaneTest, APullWhileItMovesOrWaitsIsIgnoredUntilItRests) {
  DeadPlane* plate = Make("[0, 2, 0]", kOut, kBack);
  plate->Activate(nullptr);
  while (plate->State() != ActiveState::DeactiveProcess) plate->FixedUpdate();
  // Takes it clearly off the upper end, so that a restart of the outward trip would be seen as a
  // rise.
  Steps(plate, 3);
  const float returning = Height(plate);
  plate->Activate(nullptr);  // caught again on the way back
  EXPECT_EQ(plate->State(), ActiveState::DeactiveProcess);
  plate->FixedUpdate();
  // The state alone is not enough: the height shows that the pull did not turn the movement
  // either.
  EXPECT_LT(Height(plate), returning);
  while (plate->State() != ActiveState::Deactivate) plate->FixedUpdate();
  plate->Activate(nullptr);
  EXPECT_EQ(plate->State(), ActiveState::ActiveProcess);
}

TEST_F(DeadPlaneTest, TheCurveIsReadByTheShareOfTheTravelStillToGo) {
  // Fast at the start of the trip (1 left), slow near its end (0 left).
  DeadPlane* plate =
      Make("[0, 0, 4]", R"({ "keys": [ { "time": 0, "value": 1 }, { "time": 1, "value": 21 } ] })", kBack);
  plate->Activate(nullptr);
  plate->FixedUpdate();
  const float first = plate->transform()->position().z;
  // At the start the whole travel is left, so the curve is read at 1: 21 * 0.02 = 0.42.
  EXPECT_NEAR(first, 21 * 0.02f, 0.02f);
  plate->FixedUpdate();
  const float second = plate->transform()->position().z - first;
  const engine::AnimationCurve& curve = plate->ActivateSpeed;
  // After 0.42 of 4, the share left is 3.58 / 4 = 0.895, and the curve is read there. Reading it
  // by the share already covered would make the plate speed up instead.
  EXPECT_NEAR(second, curve.Evaluate((4 - first) / 4) * 0.02f, 1e-4f);
  EXPECT_LT(second, first);
}

// With a travel of 0, the share still to go would be 0 over 0, and a NaN would spoil the position
// for good.
TEST_F(DeadPlaneTest, APlateWithoutTravelCyclesInPlace) {
  DeadPlane* plate = Make("[0, 0, 0]", kOut, kBack);
  EXPECT_FLOAT_EQ(plate->ActivateDistance(), 0);
  plate->Activate(nullptr);
  // One step arrives, one turns round and one arrives back, so three steps make the whole cycle.
  Steps(plate, 3);
  EXPECT_EQ(plate->State(), ActiveState::Deactivate);
  const Vector3 at = plate->transform()->position();
  EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y) || std::isnan(at.z));
  EXPECT_EQ(at, Vector3(0, 1, 0));
}

TEST_F(DeadPlaneTest, TheBodyCarriesThePlateThroughThePhysicsSteps) {
  DeadPlane* plate = Make("[0, 2, 0]", kOut, kBack, true);
  plate->Activate(nullptr);
  float highest = 1;
  for (int i = 0; i < 120; ++i) {
    // The runtime calls the plate's fixed steps here, so none are made by hand. 120 frames are 2
    // s, while the trip needs only about 0.6 s.
    rt.Step(1.f / 60);
    highest = std::max(highest, Height(plate));
  }
  // The height is sampled once a frame, and the rest at the end is short, yet the top must still
  // be seen within a millimetre.
  EXPECT_NEAR(highest, 3, 1e-3f);
  EXPECT_EQ(plate->State(), ActiveState::Deactivate);
  EXPECT_NEAR(Height(plate), 1, 1e-3f);
}

}  // namespace
