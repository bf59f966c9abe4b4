#include "engine/app/Application.h"
#include "engine/object/World.h"
#include "engine/object/Layers.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { app::Application::SetScreen(1280, 720, 96); }
  Camera* Make(const Vector3& pos, const Vector3& euler) {
    SceneObject* o = world.CreateObject("Camera");
    o->transform()->SetPosition(pos);
    o->transform()->SetEulerAngles(euler);
    return o->AddComponent<Camera>();
  }
  World world;
};

void ExpectNear(const Vector3& a, const Vector3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

struct CameraCase {
  const char* name;
  bool orthographic;
  Vector4 rect;
  float near;
  Vector3 position, euler;
};

class CameraRoundTrip : public CameraTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraRoundTrip, WorldScreenAndViewportConversionsRoundTrip) {
  const CameraCase& s = GetParam();
  Camera* cam = Make(s.position, s.euler);
  cam->orthographic = s.orthographic;
  cam->rect = s.rect;
  cam->nearClipPlane = s.near;
  for (const Vector3 local : {Vector3(0.3f, -0.2f, 5), Vector3(-2, 1.5f, 40), Vector3(0, 0, 0.5f)}) {
    const Vector3 world = cam->transform()->TransformPoint(local);
    const Vector3 screen = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(screen.z, local.z, 1e-3f * local.z) << s.name;  // z is the distance in front
    ExpectNear(cam->ScreenToWorldPoint(screen), world, 2e-3f * local.z);
    const Vector3 vp = cam->WorldToViewportPoint(world);
    ExpectNear(cam->ViewportToWorldPoint(vp), world, 2e-3f * local.z);
    ExpectNear(cam->ScreenToViewportPoint(screen), vp, 1e-4f);
    // The screen ray through the point's pixel passes through the point.
    const Ray ray = cam->ScreenPointToRay(screen);
    const Vector3 toPoint = world - ray.origin;
    const float along = glm::dot(toPoint, ray.direction);
    ExpectNear(ray.GetPoint(along), world, 2e-3f * local.z);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Setups, CameraRoundTrip,
    ::testing::Values(CameraCase{"perspective", false, {0, 0, 1, 1}, 0.3f, {0, 2, -5}, {10, 30, 0}},
                      CameraCase{"near 0.01", false, {0, 0, 1, 1}, 0.01f, {5, 1, 5}, {-20, 200, 5}},
                      CameraCase{"viewport rect", false, {0.5f, 0.25f, 0.5f, 0.5f}, 0.3f, {0, 0, 0}, {0, 0, 0}},
                      CameraCase{"orthographic", true, {0, 0, 1, 1}, 0.3f, {1, 10, 1}, {90, 0, 0}}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST_F(CameraTest, ScreenCentreAndCornersFollowTheViewportRect) {
  Camera* cam = Make({0, 0, 0}, {0, 0, 0});
  // A point straight ahead lands in the middle of the screen, y up, origin bottom-left.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {640, 360, 10}, 1e-3f);
  EXPECT_GT(cam->WorldToScreenPoint({1, 1, 10}).x, 640);  // +x is to the right
  EXPECT_GT(cam->WorldToScreenPoint({1, 1, 10}).y, 360);  // +y is up
  cam->rect = {0.5f, 0, 0.5f, 1};
  EXPECT_EQ(cam->pixelWidth(), 640);
  EXPECT_FLOAT_EQ(cam->aspect(), 640.0f / 720.0f);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {960, 360, 10}, 1e-3f);
  // A rect reaching past the screen is cut to it.
  cam->rect = {0.75f, 0, 0.5f, 1};
  EXPECT_EQ(cam->pixelWidth(), 320);
  // A render target sizes the camera instead of the screen.
  cam->rect = {0, 0, 1, 1};
  cam->targetTexture = render::Texture::CreateRenderTarget(256, 128);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {128, 64, 10}, 1e-3f);
}

TEST_F(CameraTest, FieldOfViewIsVerticalAndOrthographicSizeIsHalfTheHeight) {
  Camera* cam = Make({0, 0, 0}, {0, 0, 0});
  cam->fieldOfView = 90;
  // At 90 degrees the top edge at distance 10 is 10 up.
  EXPECT_NEAR(cam->WorldToViewportPoint({0, 10, 10}).y, 1.0f, 1e-4f);
  cam->orthographic = true;
  cam->orthographicSize = 4;
  EXPECT_NEAR(cam->WorldToViewportPoint({0, 4, 50}).y, 1.0f, 1e-4f);
  EXPECT_NEAR(cam->WorldToViewportPoint({4 * 1280.0f / 720.0f, 0, 50}).x, 1.0f, 1e-4f);
  const Ray r = cam->ViewportPointToRay({0, 0, 0});
  ExpectNear(r.direction, {0, 0, 1}, 1e-5f);  // parallel rays
}

TEST_F(CameraTest, FrustumPlanesAndBoxTests) {
  Camera* cam = Make({0, 0, 0}, {0, 90, 0});  // looking along +x
  cam->nearClipPlane = 0.5f;
  cam->farClipPlane = 100;
  const render::Frustum f = cam->CalculateFrustumPlanes();
  // Every plane faces inward: a point in the middle of the view is in front of all six.
  for (const Plane& p : f) EXPECT_GT(p.GetDistanceToPoint({50, 0, 0}), 0);
  EXPECT_NEAR(f[4].GetDistanceToPoint({0.5f, 0, 0}), 0, 1e-3f);  // near
  EXPECT_NEAR(f[5].GetDistanceToPoint({100, 0, 0}), 0, 1e-2f);   // far
  struct Case {
    Vector3 center, extents;
    bool visible;
  } cases[] = {
      {{10, 0, 0}, {1, 1, 1}, true},        // ahead
      {{-10, 0, 0}, {1, 1, 1}, false},      // behind
      {{0.2f, 0, 0}, {0.1f, 0.1f, 0.1f}, false},  // before the near plane
      {{0.2f, 0, 0}, {0.5f, 0.1f, 0.1f}, true},   // straddles the near plane
      {{150, 0, 0}, {10, 10, 10}, false},   // beyond the far plane
      {{10, 0, 30}, {1, 1, 1}, false},      // far off to the side
      {{10, 0, 12}, {3, 1, 3}, true},       // partly inside the side plane
  };
  for (const auto& c : cases)
    EXPECT_EQ(cam->IsVisible({c.center, c.extents}), c.visible) << c.center.x << "," << c.center.z;
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledTaggedOneAndCamerasDrawByDepth) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = Make({0, 0, 0}, {0, 0, 0});
  Camera* b = Make({0, 0, 0}, {0, 0, 0});
  Camera* c = Make({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(Camera::main(), nullptr);  // none tagged yet
  b->gameObject()->SetTag("MainCamera");
  c->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), b);
  b->SetEnabled(false);
  EXPECT_EQ(Camera::main(), c);
  c->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  a->depth = 5;
  b->SetEnabled(true);
  b->depth = -1;
  const auto order = Camera::allCameras();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], b);
  EXPECT_EQ(order[1], a);
  world.DestroyImmediate(b->gameObject());
  EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST_F(CameraTest, ReversedDepthKeepsNearPointsApartAtANearPlaneOfOneCentimetre) {
  Camera* cam = Make({0, 0, 0}, {0, 0, 0});
  cam->nearClipPlane = 0.01f;
  cam->farClipPlane = 5000;
  const Matrix4x4 p = cam->DeviceProjection(true) * cam->worldToCameraMatrix();
  auto depth = [&](float z) {
    const Vector4 c = p * Vector4(0, 0, z, 1);
    return c.z / c.w;
  };
  EXPECT_NEAR(depth(0.01f), 1.0f, 1e-5f);
  EXPECT_NEAR(depth(5000), 0.0f, 1e-5f);
  // Surfaces 1 cm apart at 2 km still get different float depths.
  EXPECT_GT(depth(2000.0f), depth(2000.01f));
  EXPECT_GT(depth(0.02f), depth(0.021f));
}

}  // namespace

namespace {

// The culling mask reads and writes as every other mask of the data does.
TEST_F(CameraTest, CullingMaskIsReadAsLayerNamesAndWrittenBackSo) {
  Camera* cam = Make(Vector3(0), Vector3(0));
  reflect::ReadContext c;
  c.file = "templates/MapCamera.json";
  reflect::Registry::ReadFields(cam, Json::parse(R"({ "cullingMask": ["Default", "UI"] })"), c);
  const int ui = Layers::NameToLayer("UI");
  ASSERT_GE(ui, 0);
  EXPECT_EQ(cam->cullingMask.value, (1u << 0) | (1u << ui));
  EXPECT_TRUE(cam->SeesLayer(ui));
  EXPECT_FALSE(cam->SeesLayer(ui == 1 ? 2 : 1));
  EXPECT_EQ(reflect::Registry::WriteFields(cam, {})["cullingMask"], Json::parse(R"(["Default", "UI"])"));
  cam->cullingMask &= ~(1u << ui);
  EXPECT_FALSE(cam->SeesLayer(ui));
  try {
    reflect::Registry::ReadFields(cam, Json::parse(R"({ "cullingMask": ["Nowhere"] })"), c);
    FAIL() << "read an unknown layer";
  } catch (const reflect::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("templates/MapCamera.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("no layer named \"Nowhere\""), std::string::npos) << e.what();
  }
}

}  // namespace
