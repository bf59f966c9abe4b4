/*
 * Builds the small world the hero tests run in and drives the hero through it. SetUp creates the
 * managers, the test adds ground, boxes or water, and SpawnHero instantiates the hero and attaches
 * a CommandDriver. From then on each physics step refreshes the driver's command and passes it to
 * the controller, so a test steers by changing that command or the edit hook.
 */
#include "tests/hero/HeroFixture.h"

#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "quests/GameEventManager.h"

namespace hero_test {

void CommandDriver::FixedUpdate() {
  auto* c = GetComponent<AnimationController>();
  auto* h = GetComponent<Human>();
  if (!c || !h) return;
  if (lookAhead) command.lookPos = transform()->position() + transform()->forward() * 10.0f;
  if (swimInWater) {
    h->IsSwiming = h->IsInWater;
    // The qualified call runs Human's own Swim even when the component is a derived class such as
    // Player.
    if (h->IsSwiming) h->Human::Swim();
  }
  if (footsteps) h->Footsteps();
  // Has to come before edit, which may write through AttackState, for example to set Aim.
  command.AttackState = &h->UpdateAttackState(false);
  if (edit) edit(command);
  c->Move(command);
  // A jump lasts one step, while stick and sprint stay set until the test changes them.
  command.jump = false;
  ++steps;
}

void HeroFixture::SetUp() {
  engine::World::SetExecutionOrder(typeid(CommandDriver), 100);
  rt.world().CreateObject("PoolManager")->AddComponent<PoolManager>();
  rt.world().CreateObject("GameEventManager")->AddComponent<GameEventManager>();
}

engine::SceneObject* HeroFixture::Box(const std::string& name, const Vector3& center, const Vector3& size,
                                      const std::string& layer, const Vector3& eulerDegrees) {
  engine::SceneObject* o = rt.world().CreateObject(name);
  o->SetLayer(engine::Layers::NameToLayer(layer));
  o->transform()->SetPositionAndRotation(center, engine::math::Euler(eulerDegrees));
  o->AddComponent<engine::BoxCollider>()->size = size;
  return o;
}

engine::SceneObject* HeroFixture::Water(const Vector3& center, const Vector3& size, float surfaceY) {
  engine::SceneObject* o = rt.world().CreateObject("Water");
  o->SetLayer(engine::Layers::NameToLayer("Water"));
  o->transform()->SetPosition(Vector3(center.x, surfaceY, center.z));
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->size = size;
  // The object stands at surface height, so the box is shifted back to the wanted centre: centre
  // -2 with surface 0.4 gives an offset of -2.4.
  box->center = Vector3(0, center.y - surfaceY, 0);
  box->isTrigger = true;
  return o;
}

engine::SceneObject* HeroFixture::SpawnHero(const Vector3& at, float yawDegrees) {
  hero = engine::Instantiate(engine::Templates::Get("Hero"), at, engine::math::Euler(0, yawDegrees, 0));
  controller = hero->GetComponent<AnimationController>();
  // The fixtures try the code's own landings and glide; the template's superhero
  // landings and glide brake are played by the game's scripted runs.
  controller->useSuperheroLandings = false;
  controller->glideFallSpeed = 0;
  human = hero->GetComponent<Human>();
  body = hero->GetComponent<engine::Rigidbody>();
  controller->Initialization();
  human->Initialization(true);
  // The driver stands in for the hero's own step, which then sends no command.
  human->SetRemote(true);
  driver = hero->AddComponent<CommandDriver>();
  return hero;
}

float HeroFixture::Yaw() const { return engine::math::EulerAngles(hero->transform()->rotation()).y; }

}  // namespace hero_test
