#pragma once
// The HUD's north-up minimap and the full map. The city is drawn for the map
// once: before the first frame an orthographic snapshot of the block from above
// becomes the texture of a plane on the "MiniMap" layer. From then on the map
// camera, which sees that layer only, draws the plane and the marks' flat icons
// into a texture that a raw image of the HUD shows.
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Queries.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

class MiniMap : public engine::Behaviour {
 public:
  static constexpr const char* MiniMapLayerName = "MiniMap";
  static constexpr float AdditionalBorderSize = 1000;
  static constexpr const char* HorizontalScrollAxis = "Horizontal_Map";
  static constexpr const char* VerticalScrollAxis = "Vertical_Map";
  static constexpr const char* ZoomAxis = "MapZoom";
  // The plane primitive's side.
  static constexpr float PlaneSize = 10;

  engine::Ref<engine::SceneObject> Target;
  engine::Ref<engine::SceneObject> GameCamera;
  engine::Ref<engine::Camera> MiniMapCamera;
  engine::Ref<engine::ui::RectTransform> WorldSpace;
  engine::Ref<engine::ui::Image> PlayerIcon;
  engine::Ref<engine::ui::Image> VisibleAreaImage;
  float MiniMapOrthographicSize = 120;
  float FullMapOrthographicSize = 550;
  engine::Ref<engine::SceneObject> m_NoSignalPanel;
  float ScrollSpeed = 2;
  float ZoomSpeed = 10;
  float MinOrthographicSize = 250;
  float MaxOrthographicSize = 1600;
  engine::Ref<engine::SceneObject> UserMark;
  engine::Ref<engine::SceneObject> PlayerMark;
  engine::Vector2 MapTextureResolution{1024, 1024};
  engine::render::MaterialPtr mapMaterial;
  // The raw images that show the map camera's picture: the minimap and the full map.
  engine::Ref<engine::ui::RawImage> MiniMapView;
  engine::Ref<engine::ui::RawImage> FullMapView;
  // Shown with the minimap and the full map respectively.
  engine::Ref<engine::SceneObject> MiniMapPanel;
  engine::Ref<engine::SceneObject> FullMapPanel;
  // The height above WorldSpace the city's snapshot is taken from.
  float SnapshotHeight = 200;
  bool IsFullScreen = false;

  static MiniMap* Instance();
  static bool HasInstance();
  static int MiniMapLayer();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void SetTarget(engine::SceneObject* target);
  // The hero, from the player facade.
  void ResetTarget();
  void ChangeMapSize(bool fullScreen);
  bool HasSignal() const { return m_hasSignal; }
  void SetHasSignal(bool signal);
  void LocateUserMark(const engine::Vector3& offset);
  void MarkOnClick(const engine::Vector3& offset);
  // The city seen from above, taken once into the plane's texture.
  void TakeSnapshot();

  // One frame of the full-map control with the given axis values (also for tests).
  void FullMapControl(float horizontal, float vertical, float zoom);
  float CameraSize() const;
  engine::SceneObject* MapPlane() const { return plane_.Get(); }
  const engine::render::TexturePtr& MapTexture() const { return snapshot_; }
  const engine::render::TexturePtr& ViewTexture() const { return view_; }
  int SnapshotCount() const { return snapshots_; }

 private:
  void BuildPlane();
  bool CastDown(const engine::Vector3& offset, engine::RaycastHit& hit) const;
  void SetCameraSize(float size);

  bool m_hasSignal = true;
  engine::Ref<engine::SceneObject> plane_;
  engine::render::TexturePtr snapshot_;
  engine::render::TexturePtr view_;
  int snapshots_ = 0;
};
