#pragma once
// The item catalogue: every GameItem under the catalogue's object, by ID.
// Items are usable by ID once the shop's start has called Init.
#include <map>

#include "economy/GameItem.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class ItemsManager : public engine::Behaviour {
 public:
  bool ShowDebug = false;
  std::map<int, engine::Ref<GameItem>> Items;

  // The registered catalogue, else the first found in the scene; null when there is none.
  static ItemsManager* Instance();
  static bool HasInstance();

  void Awake() override;
  void OnDestroy() override;

  // Assembles the catalogue once; later calls do nothing.
  void Init();
  bool inited() const { return inited_; }
  void AssembleGameitems();
  // An item whose ID is taken gets a generated one; false when that clashes too.
  bool AddItem(GameItem* item);
  // Null when the ID is not in the catalogue.
  GameItem* GetItem(int id) const;
  int GenerateID(GameItem* item);

 private:
  bool inited_ = false;
};
