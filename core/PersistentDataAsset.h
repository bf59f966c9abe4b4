#pragma once
// A data asset whose fields persist as JSON under a plain preference key: the
// stored text wins over the editor values from the first start on, and the
// editor values of that first start stay under the key + "_old" for Reset.
//
//   struct KnifePackData : PersistentData<KnifePackData> {
//     int shown = 0;
//     static void Describe(engine::json::Record<KnifePackData>& r) { r.Name("KnifePackData").Member("shown", &KnifePackData::shown); }
//   };
#include "engine/json/Node.h"
#include "engine/json/Serializer.h"

#include <string>

class PersistentDataAsset {
 public:
  static constexpr const char* Old = "_old";

  std::string namePre;

  virtual ~PersistentDataAsset() = default;
  // When the store holds a text under namePre the fields are read from it;
  // otherwise the current (editor) values are stored as the backup and as the text.
  virtual void init();
  // Back to the values the asset had when it was first stored.
  virtual void Reset();

  void Save();
  void SaveOld();
  void Load();
  // The asset lives only in the preferences store: no file of its own.
  void SaveFile() {}
  bool ResetFromFile() { return false; }

  // The fields as a JSON object of field name to value.
  virtual engine::json::Node ToJson() const = 0;
  virtual void FromJson(const engine::json::Node& fields) = 0;

 private:
  void LoadFrom(const std::string& key);
};

// The fields of a described asset type.
template <class T> class PersistentData : public PersistentDataAsset {
 public:
  engine::json::Node ToJson() const override {
    engine::json::Writer w;
    return engine::json::WriteRecordBody(engine::json::Traits<T>::Info(), static_cast<const T*>(this), w);
  }
  void FromJson(const engine::json::Node& fields) override {
    engine::json::Reader r;
    engine::json::ReadRecordBody(engine::json::Traits<T>::Info(), static_cast<T*>(this), fields, r);
  }
};
