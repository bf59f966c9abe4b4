/*
 * Shows a map made from one still picture of the world laid on a plane, which a top-down camera
 * films for the HUD. Awake builds the plane, its material and the render target that both map
 * images share; Start then takes the picture, so it relies on Awake. While there is a target and a
 * signal, Update either follows the target or, on the full map, scrolls and zooms from virtual
 * axes. Touches arrive as offsets from the map camera and are cast down to find the plane or a
 * mark button.
 */
#include "ui/MiniMap.h"

#include <algorithm>
#include <cmath>

#include "engine/input/CrossPlatformInput.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Vectors.h"
#include "engine/object/Layers.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Codecs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerInteractionsManager.h"
#include "ui/MarkForMiniMap.h"
#include "ui/MiniMapButton.h"
#include "ui/MiniMapSignal.h"

using engine::Vector3;

namespace {
// Filled by the first map to wake or by a search in Instance, and cleared by OnDestroy.
engine::Ref<MiniMap> instance;
int miniMapLayerNumber = -1;

// Turns a flat HUD image about the screen normal.
void TurnOnScreen(engine::ui::Image* image, float degrees) {
  if (image) image->transform()->SetLocalRotation(engine::math::AngleAxis(degrees, Vector3(0, 0, 1)));
}
}  // namespace

// Returns the cached map, or searches the world when there is none and remembers the result.
// Callers must expect null, both without a world and without a map in it.
MiniMap* MiniMap::Instance() {
  if (MiniMap* m = instance.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  MiniMap* found = engine::World::Get().FindObjectOfType<MiniMap>();
  instance.Reset(found);
  return found;
}

bool MiniMap::HasInstance() { return instance.Get() != nullptr; }

// The layer number is looked up by name once; -1 means not looked up yet.
int MiniMap::MiniMapLayer() {
  if (miniMapLayerNumber < 0) miniMapLayerNumber = engine::Layers::NameToLayer(MiniMapLayerName);
  return miniMapLayerNumber;
}

void MiniMap::Awake() {
  MiniMapLayer();
  MiniMapButton::RegisterArrowSprite();
  if (engine::ui::Image* icon = PlayerIcon.Get())
    if (!icon->sprite) icon->sprite = engine::ui::Sprites::Find("MapArrow");
  if (!instance) instance.Reset(this);
  SetCameraSize(MiniMapOrthographicSize);
  if (engine::SceneObject* mark = PlayerMark.Get()) mark->SetActive(false);
  // Must run before Start, since TakeSnapshot gives up without the material made here.
  BuildPlane();
  if (engine::Camera* cam = MiniMapCamera.Get()) {
    // The mask has one bit set, so the map camera draws nothing but the map's layer.
    cam->cullingMask = 1u << MiniMapLayer();
    // At least one pixel each way, so a zero resolution still gives a valid texture size.
    const int w = std::max(1, static_cast<int>(MapTextureResolution.x));
    const int h = std::max(1, static_cast<int>(MapTextureResolution.y));
    view_ = engine::render::Texture::CreateRenderTarget(w, h, "MiniMapView");
    cam->targetTexture = view_;
  }
  for (engine::ui::RawImage* image : {MiniMapView.Get(), FullMapView.Get()})
    if (image) image->texture = view_;
  if (engine::SceneObject* full = FullMapPanel.Get()) full->SetActive(false);
}

void MiniMap::Start() {
  // The player's camera never draws the map's own layer.
  if (engine::SceneObject* g = GameCamera.Get())
    if (auto* cam = g->GetComponent<engine::Camera>()) cam->cullingMask &= ~(1u << MiniMapLayer());
  if (!Target) ResetTarget();
  TakeSnapshot();
}

void MiniMap::OnDestroy() {
  // A second map that goes away must not clear the reference to the registered one.
  if (instance.Get() == this) instance.Reset();
}

void MiniMap::BuildPlane() {
  engine::ui::RectTransform* space = WorldSpace.Get();
  if (!space) {
    engine::log::Error("MiniMap on '{}' has no WorldSpace; the map has no plane", gameObject()->name);
    return;
  }
  engine::SceneObject* plane = engine::CreatePrimitive(engine::render::PrimitiveType::Plane, engine::Color::White());
  plane->name = "MapPlane";
  engine::Transform* t = plane->transform();
  t->SetLocalRotation(engine::math::Euler(Vector3(0, 180, 0)));
  t->SetLocalPosition(space->transform()->localPosition());
  // Scales the primitive to the size of WorldSpace: if PlaneSize were 10, a width of 2000 would
  // need a scale of 200.
  t->SetLocalScale(Vector3(space->sizeDelta.x / PlaneSize, 1 / PlaneSize, space->sizeDelta.y / PlaneSize));
  plane->SetLayer(MiniMapLayer());
  // Taps on the full map are cast down onto the plane.
  auto* box = plane->AddComponent<engine::BoxCollider>();
  // Given in the plane's unscaled units; the transform's scale stretches it over the whole map.
  box->size = Vector3(PlaneSize, 0.01f, PlaneSize);
  if (auto* renderer = plane->GetComponent<engine::Renderer>()) {
    if (!mapMaterial) mapMaterial = engine::render::Material::Create("Unlit/Texture");
    renderer->SetSharedMaterial(mapMaterial);
  }
  plane_.Reset(plane);
}

// Photographs the world from above with a temporary camera and puts the picture on the plane. It
// is a still, so later changes in the world appear only after another call.
void MiniMap::TakeSnapshot() {
  engine::ui::RectTransform* space = WorldSpace.Get();
  if (!space || !mapMaterial) return;
  const int w = std::max(1, static_cast<int>(MapTextureResolution.x));
  const int h = std::max(1, static_cast<int>(MapTextureResolution.y));
  snapshot_ = engine::render::Texture::CreateRenderTarget(w, h, "MiniMapSnapshot");
  engine::SceneObject* o = engine::World::Get().CreateObject("MiniMapSnapshot");
  const Vector3 centre = space->transform()->position();
  o->transform()->SetPosition(centre + Vector3(0, SnapshotHeight, 0));
  // The plane is turned half round, so the picture is taken with south up to come out north up on it.
  o->transform()->SetRotation(engine::math::LookRotation(Vector3(0, -1, 0), Vector3(0, 0, -1)));
  auto* cam = o->AddComponent<engine::Camera>();
  // Disabled so that it draws only on the explicit Render call below.
  cam->SetEnabled(false);
  cam->orthographic = true;
  // An orthographic size is half the visible height, so a map 2000 deep needs 1000.
  cam->orthographicSize = space->sizeDelta.y * 0.5f;
  cam->nearClipPlane = 0.3f;
  // The camera stands SnapshotHeight above the map's centre, so twice that reaches equally far
  // below it.
  cam->farClipPlane = SnapshotHeight * 2;
  // Leaves out the map's own layer, or the plane and the marks would be in the picture, and the
  // HUD's layer with them.
  cam->cullingMask = ~((1u << MiniMapLayer()) | (1u << engine::Layers::NameToLayer("UI")));
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  cam->backgroundColor = engine::Color(0.1f, 0.12f, 0.15f, 1);
  cam->targetTexture = snapshot_;
  cam->Render();
  ++snapshots_;
  mapMaterial->SetMainTexture(snapshot_);
  // Only the camera object goes; the texture lives on in snapshot_ and the material.
  engine::World::Destroy(o);
}

void MiniMap::SetTarget(engine::SceneObject* target) { Target.Reset(target); }

// Points the map back at the player's character. Without one the target becomes empty and Update
// stands still until a target is set.
void MiniMap::ResetTarget() {
  auto* hero = dynamic_cast<engine::Component*>(PlayerInteractionsManager::Player());
  Target.Reset(hero ? hero->gameObject() : nullptr);
}

float MiniMap::CameraSize() const {
  const engine::Camera* cam = MiniMapCamera.Get();
  return cam ? cam->orthographicSize : 0;
}

void MiniMap::SetCameraSize(float size) {
  if (engine::Camera* cam = MiniMapCamera.Get()) cam->orthographicSize = size;
}

void MiniMap::Update() {
  engine::SceneObject* target = Target.Get();
  if (!target || !m_hasSignal) return;
  if (IsFullScreen) {
    FullMapControl(engine::CrossPlatformInput::GetAxis(HorizontalScrollAxis),
                   engine::CrossPlatformInput::GetAxis(VerticalScrollAxis),
                   engine::CrossPlatformInput::GetAxis(ZoomAxis));
    return;
  }
  const Vector3 p = target->transform()->position();
  transform()->SetPosition(Vector3(p.x, 0, p.z));
  // Yaw runs clockwise seen from above, while a positive turn about the screen normal runs the
  // other way, hence the minus: a heading of 90 turns the icon by -90.
  TurnOnScreen(PlayerIcon.Get(), -target->transform()->eulerAngles().y);
  if (engine::SceneObject* cam = GameCamera.Get())
    TurnOnScreen(VisibleAreaImage.Get(), -cam->transform()->eulerAngles().y);
}

void MiniMap::FullMapControl(float horizontal, float vertical, float zoom) {
  const float size = CameraSize();
  // Scaling by the camera size makes the same input move the view by the same share of the picture
  // at every zoom level.
  const Vector3 scroll = Vector3(-horizontal, 0, -vertical) * (ScrollSpeed * size);
  const Vector3 current = transform()->position();
  Vector3 candidate = current + scroll;
  const float zoomStep = zoom * ZoomSpeed;
  engine::ui::RectTransform* space = WorldSpace.Get();
  // The furthest the view's edge may get from the map's centre: half the map's width plus the
  // border.
  const float limit = (space ? space->sizeDelta.x * 0.5f : 0) + AdditionalBorderSize;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  const float newSize = std::clamp(size + zoomStep, MinOrthographicSize, std::max(MinOrthographicSize, limit));
  const Vector3 centre = space ? space->transform()->position() : Vector3(0, 0, 0);
  const Vector3 flat(candidate.x - centre.x, 0, candidate.z - centre.z);
  // The centre may stray only as far as the view still fits: with a limit of 1000 and a size of
  // 400, up to 600 from the middle. A scroll to 700 is dropped and the old position kept.
  if (engine::math::Magnitude(flat) > limit - newSize) {
    candidate = current;
    // Zooming out at the border pulls the view back toward the middle.
    if (zoomStep > 0 && newSize < limit) {
      const Vector3 toCentre(centre.x - current.x, 0, centre.z - current.z);
      // Moves by at most zoomStep and never past the middle: with a step of 20, a view 500 away
      // moves 20, and one 5 away moves 5.
      candidate = current + engine::math::ClampMagnitude(toCentre, zoomStep);
    }
  } else {
    candidate.y = 0;
  }
  transform()->SetPosition(candidate);
  SetCameraSize(newSize);
}

// Switches the panels, the camera size and the player's mark together. The mark is placed and
// turned once on opening, because Update does not follow the target while the full map is shown.
void MiniMap::ChangeMapSize(bool fullScreen) {
  IsFullScreen = fullScreen;
  if (engine::SceneObject* mini = MiniMapPanel.Get()) mini->SetActive(!fullScreen);
  if (engine::SceneObject* full = FullMapPanel.Get()) full->SetActive(fullScreen);
  engine::SceneObject* mark = PlayerMark.Get();
  if (fullScreen) {
    SetCameraSize(FullMapOrthographicSize);
    if (mark) {
      mark->SetActive(true);
      if (engine::SceneObject* target = Target.Get()) {
        mark->transform()->SetPosition(target->transform()->position());
        if (auto* icon = mark->GetComponent<MarkForMiniMap>()) icon->RotateIcon(target->transform()->eulerAngles());
      }
    }
  } else {
    SetCameraSize(MiniMapOrthographicSize);
    if (mark) mark->SetActive(false);
  }
}

void MiniMap::SetHasSignal(bool signal) {
  // Repeating the current state is ignored, so listeners hear only about changes.
  if (signal == m_hasSignal) return;
  engine::Camera* cam = MiniMapCamera.Get();
  if (!signal && cam) {
    // One frame that sees nothing clears the picture.
    const float nearPlane = cam->nearClipPlane, farPlane = cam->farClipPlane;
    // This thin slice has to be drawn before the camera object is deactivated below, or the last
    // map picture would stay in the texture. The old planes are restored straight after, for when
    // the signal returns.
    cam->nearClipPlane = 0;
    cam->farClipPlane = 0.01f;
    cam->Render();
    cam->nearClipPlane = nearPlane;
    cam->farClipPlane = farPlane;
  }
  m_hasSignal = signal;
  if (cam) cam->gameObject()->SetActive(signal);
  if (engine::SceneObject* panel = m_NoSignalPanel.Get()) panel->SetActive(!signal);
  // Raised last, when the flag, the camera and the panel already show the new state.
  Game::UI::MiniMapSignal::Raise(signal);
}

bool MiniMap::CastDown(const Vector3& offset, engine::RaycastHit& hit) const {
  const engine::Camera* cam = MiniMapCamera.Get();
  if (!cam) return false;
  // The camera's own mask limits the ray to the map's layer, so buildings and ground cannot block
  // it, and its far plane limits the length. Trigger colliders count as hits too.
  return engine::Physics::Raycast(cam->transform()->position() + offset, Vector3(0, -1, 0), hit, cam->farClipPlane,
                                  cam->cullingMask, engine::QueryTriggerInteraction::Collide);
}

void MiniMap::LocateUserMark(const Vector3& offset) {
  engine::RaycastHit hit;
  // A press beside the plane hits nothing and leaves the user's mark where it was.
  if (!CastDown(offset, hit)) return;
  if (engine::SceneObject* mark = UserMark.Get()) {
    mark->transform()->SetPosition(hit.point);
    mark->SetActive(true);
  }
}

void MiniMap::MarkOnClick(const Vector3& offset) {
  engine::RaycastHit hit;
  if (!CastDown(offset, hit)) return;
  // Hitting the bare plane is normal and does nothing; only an object with a MarkButton reacts.
  if (engine::SceneObject* o = hit.gameObject())
    if (auto* button = o->GetComponent<Game::MiniMap::MarkButton>()) button->OnMarkClick();
}

ENGINE_REFLECT(MiniMap, engine::Behaviour) {
  t.Field("Target", &MiniMap::Target);
  t.Field("GameCamera", &MiniMap::GameCamera);
  t.Field("MiniMapCamera", &MiniMap::MiniMapCamera);
  t.Field("WorldSpace", &MiniMap::WorldSpace);
  t.Field("PlayerIcon", &MiniMap::PlayerIcon);
  t.Field("VisibleAreaImage", &MiniMap::VisibleAreaImage);
  t.Field("MiniMapOrthographicSize", &MiniMap::MiniMapOrthographicSize);
  t.Field("FullMapOrthographicSize", &MiniMap::FullMapOrthographicSize);
  t.Field("m_NoSignalPanel", &MiniMap::m_NoSignalPanel);
  t.Field("ScrollSpeed", &MiniMap::ScrollSpeed);
  t.Field("ZoomSpeed", &MiniMap::ZoomSpeed);
  t.Field("MinOrthographicSize", &MiniMap::MinOrthographicSize);
  t.Field("MaxOrthographicSize", &MiniMap::MaxOrthographicSize);
  t.Field("UserMark", &MiniMap::UserMark);
  t.Field("PlayerMark", &MiniMap::PlayerMark);
  t.Field("MapTextureResolution", &MiniMap::MapTextureResolution);
  t.Field("mapMaterial", &MiniMap::mapMaterial);
  t.Field("MiniMapView", &MiniMap::MiniMapView);
  t.Field("FullMapView", &MiniMap::FullMapView);
  t.Field("MiniMapPanel", &MiniMap::MiniMapPanel);
  t.Field("FullMapPanel", &MiniMap::FullMapPanel);
  t.Field("SnapshotHeight", &MiniMap::SnapshotHeight);
  t.Field("IsFullScreen", &MiniMap::IsFullScreen);
  // Goes through the setter, so a change made by reflection also updates the camera, the panel and
  // the listeners.
  t.Property<bool>(
      "HasSignal", [](const MiniMap& m) { return m.HasSignal(); }, [](MiniMap& m, bool v) { m.SetHasSignal(v); });
  t.Method("ChangeMapSize", &MiniMap::ChangeMapSize);
  t.Method("ResetTarget", &MiniMap::ResetTarget);
}
