#pragma once
// The hero's ammunition reserves, one shared container per ammunition kind,
// whose counts are the shop's owned counts of the ammunition items.
#include <vector>

#include "economy/GameItemWeapon.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

struct CharacterStat;
using AmmoItemRef = engine::Ref<GameItemAmmo>;

class JointAmmoContainer : public engine::Behaviour {
 public:
  // A stored count of 0 does not empty a container holding more than this.
  static constexpr int KeptWithoutStoredCount = 20;

  AmmoItemRef GameItemAmmo;
  int ammoCount = 0;

  virtual int GetAmmoCount() const { return ammoCount; }
  int AmmoCount() const { return GetAmmoCount(); }
  void SetAmmoCount(int count) { ammoCount = count; }
  AmmoTypes Type() const;
  // The count becomes the item's owned count in the shop, written at once.
  void SaveAmmo();
  // Re-reads the owned count from the shop.
  void UpdateAmmo();
};

// A container counted in the hero's stamina.
class EnergyAmmoContainer : public JointAmmoContainer {
 public:
  bool IsPlayer = false;
  CharacterStat* stamina = nullptr;  // a borrow of the hero's stat, set with the hero
  int GetAmmoCount() const override;
};

class AmmoManager : public engine::Behaviour {
 public:
  static AmmoManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  void Init();
  JointAmmoContainer* GetContainer(AmmoTypes type);
  void CreateContainer(::GameItemAmmo* item);
  // Ammunition bought or picked up: saved at once, not at the next reload.
  void AddContainer(::GameItemAmmo* item);
  void AddAmmo(AmmoTypes type);
  void UpdateAmmo(AmmoTypes type);

 private:
  static void RefreshHeroText(AmmoTypes type);
  std::vector<engine::Ref<JointAmmoContainer>> ammoContainers;
  bool inited = false;
};
