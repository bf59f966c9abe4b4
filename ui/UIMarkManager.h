#pragma once
// Screen marks over places and things in the world: one static mark for the
// current objective and any number of marks of named kinds for the quests'
// searches. A target off screen or behind the camera keeps its mark on an inner
// frame of the screen, on the side the player has to turn to.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Assets.h"
#include "engine/render/Camera.h"
#include "ui/MarkList.h"
#include "ui/UIMarkView.h"

namespace Game::GlobalComponent {

class MarkContainer {
 public:
  static constexpr float DefaultMinDistanceView = 3;

  engine::Ref<UIMarkViewBase> mark;
  engine::Ref<engine::SceneObject> target;
  float MinDistanceView = DefaultMinDistanceView;
  engine::Vector3 offset{0, 0, 0};

  MarkContainer() = default;
  MarkContainer(UIMarkViewBase* view, engine::Transform* target, const MarkDetails& details);

  engine::Transform* Target() const;
  void SetTarget(engine::Transform* t);
  void FreeResources();

  static void Reflect(engine::reflect::FieldList<MarkContainer>& t);
};

}  // namespace Game::GlobalComponent

class UIMarkManager : public engine::Behaviour {
 public:
  using MarkContainer = Game::GlobalComponent::MarkContainer;

  Game::GlobalComponent::MarkContainer m_StaticMark;
  engine::Ref<engine::Camera> m_Camera;
  engine::Rect m_RectView{0.1f, 0.1f, 0.8f, 0.8f};
  engine::Vector3 CenterViewPort{0.5f, 0.5f, 0};
  engine::Ref<engine::SceneObject> m_DialogWindow;
  engine::reflect::Shared<MarkListBase> m_MarksData;
  engine::Ref<engine::SceneObject> m_MarkParent;
  engine::Ref<engine::SceneObject> m_MarkTemplate;
  engine::Vector3 viewportPos{0, 0, 0};

  static UIMarkManager* Instance();
  static bool InstanceExist();

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // After the camera rig has posed the camera for the frame.
  void LateUpdate() override;

  engine::Transform* TargetStaticMark() const { return m_StaticMark.Target(); }
  void SetTargetStaticMark(engine::Transform* t) { m_StaticMark.SetTarget(t); }
  void ActivateStaticMark(bool active);
  // Throws std::invalid_argument naming a kind the mark list does not hold.
  std::shared_ptr<MarkContainer> AddDinamicMark(engine::Transform* target, const std::string& typeMark);
  void RemoveDinamicMarks(const std::shared_ptr<MarkContainer>& container);
  bool IsCanViewMark() const;
  float GetDistance(const MarkContainer& container) const;
  void UpdateMarkPosition(MarkContainer& container);
  void UpdateMarkDistanceLabel(MarkContainer& container, float distance);
  void HideMark(MarkContainer& container, bool hidden);
  // The map's signal: without it the marks go dark.
  void OnChangeSignal(bool hasSignal);

  // The viewport point a mark is drawn at for a target's viewport position.
  engine::Vector3 ClampToFrame(const engine::Vector3& targetViewport) const;

  const std::vector<std::shared_ptr<MarkContainer>>& DinamicMarks() const { return m_DinamicMarks; }

 private:
  std::vector<std::shared_ptr<MarkContainer>> m_DinamicMarks;
  int signalListener_ = 0;
};
