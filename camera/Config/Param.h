#pragma once
// The six kinds of named camera parameter. A parameter serialises to a JSON
// array: its kind's name first, then its values.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Types.h"
#include "engine/reflect/Json.h"

namespace Game::Character::Config {

enum class ConfigValue { Bool = 0, Range = 1, Vector3 = 2, Vector2 = 3, String = 4, Selection = 5 };

const char* ConfigValueName(ConfigValue kind);
// False when the name is not one of the six kinds.
bool ParseConfigValue(const std::string& name, ConfigValue& out);

class Param {
 public:
  virtual ~Param() = default;
  virtual ConfigValue Type() const = 0;
  virtual engine::Json Serialize() const = 0;
  // Reads the values after the kind's name. Throws std::runtime_error when the
  // array is too short or holds values of the wrong type; the parameter is then unchanged.
  virtual void Deserialize(const engine::Json& data) = 0;
  // Blends from p0 to p1 at t; parameters of another kind leave this one as it is.
  virtual void Interpolate(const Param& p0, const Param& p1, float t) = 0;
  virtual void Set(const Param& p) = 0;
  virtual std::unique_ptr<Param> Clone() const = 0;

  // A parameter of the kind with its default values.
  static std::unique_ptr<Param> Make(ConfigValue kind);
};

using ParamPtr = std::unique_ptr<Param>;

class BoolParam final : public Param {
 public:
  bool value = false;
  BoolParam() = default;
  explicit BoolParam(bool v) : value(v) {}
  ConfigValue Type() const override { return ConfigValue::Bool; }
  engine::Json Serialize() const override;
  void Deserialize(const engine::Json& data) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  ParamPtr Clone() const override { return std::make_unique<BoolParam>(*this); }
};

class RangeParam final : public Param {
 public:
  float value = 0, min = 0, max = 0;
  RangeParam() = default;
  RangeParam(float v, float lo, float hi) : value(v), min(lo), max(hi) {}
  ConfigValue Type() const override { return ConfigValue::Range; }
  engine::Json Serialize() const override;
  void Deserialize(const engine::Json& data) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  ParamPtr Clone() const override { return std::make_unique<RangeParam>(*this); }
};

class Vector3Param final : public Param {
 public:
  engine::Vector3 value{0, 0, 0};
  Vector3Param() = default;
  explicit Vector3Param(const engine::Vector3& v) : value(v) {}
  ConfigValue Type() const override { return ConfigValue::Vector3; }
  engine::Json Serialize() const override;
  void Deserialize(const engine::Json& data) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  ParamPtr Clone() const override { return std::make_unique<Vector3Param>(*this); }
};

class Vector2Param final : public Param {
 public:
  engine::Vector2 value{0, 0};
  Vector2Param() = default;
  explicit Vector2Param(const engine::Vector2& v) : value(v) {}
  ConfigValue Type() const override { return ConfigValue::Vector2; }
  engine::Json Serialize() const override;
  void Deserialize(const engine::Json& data) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  ParamPtr Clone() const override { return std::make_unique<Vector2Param>(*this); }
};

class StringParam final : public Param {
 public:
  std::string value;
  StringParam() = default;
  explicit StringParam(std::string v) : value(std::move(v)) {}
  ConfigValue Type() const override { return ConfigValue::String; }
  engine::Json Serialize() const override;
  void Deserialize(const engine::Json& data) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  ParamPtr Clone() const override { return std::make_unique<StringParam>(*this); }
};

class SelectionParam final : public Param {
 public:
  int index = 0;
  // Shared between clones: only the index is per configuration mode.
  std::shared_ptr<const std::vector<std::string>> value = std::make_shared<std::vector<std::string>>();
  SelectionParam() = default;
  SelectionParam(int i, std::vector<std::string> options);
  ConfigValue Type() const override { return ConfigValue::Selection; }
  engine::Json Serialize() const override;
  // An index outside the options is clamped into them.
  void Deserialize(const engine::Json& data) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  ParamPtr Clone() const override { return std::make_unique<SelectionParam>(*this); }
  // The index of the first option equal to val, or -1.
  int Find(const std::string& val) const;
  // The selected option; empty when there are no options.
  const std::string& Selected() const;
  void SetIndex(int i);
};

}  // namespace Game::Character::Config
