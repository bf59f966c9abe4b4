#pragma once
// The virtual cross-platform input: named virtual axes and buttons. On-screen
// controls write them, the desktop bindings feed them from the keyboard and
// mouse, and the game reads them by name.
//
// Axes belong to whoever registers them: the owner keeps its VirtualAxis and
// sets its value; an axis nobody has registered reads 0. Buttons are created on
// first use and live until Reset.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class CrossPlatformInput {
 public:
  class VirtualAxis {
   public:
    explicit VirtualAxis(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    void Update(float value) { value_ = value; }
    float GetValue() const { return value_; }
    // Snapped to -1, 0 or 1.
    float GetValueRaw() const { return value_ > 0 ? 1.f : (value_ < 0 ? -1.f : 0.f); }

   private:
    std::string name_;
    float value_ = 0;
  };

  class VirtualButton {
   public:
    explicit VirtualButton(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    // Pressing a held button, or releasing a free one, changes nothing.
    void Pressed();
    void Released();
    bool GetButton() const { return pressed_; }
    bool GetButtonDown() const;
    bool GetButtonUp() const;

   private:
    std::string name_;
    bool pressed_ = false;
    int downFrame_ = -1000000, upFrame_ = -1000000;
  };

  // Axes. Registering a taken name is refused (logged); the first registration stays.
  static bool RegisterVirtualAxis(std::shared_ptr<VirtualAxis> axis);
  // Creates and registers an axis; null when the name is taken.
  static std::shared_ptr<VirtualAxis> RegisterAxis(std::string_view name);
  // By name: whoever registered it, the registration goes.
  static void UnRegisterVirtualAxis(std::string_view name);
  static bool AxisExists(std::string_view name);
  static VirtualAxis* VirtualAxisReference(std::string_view name);
  // 0 for a name nobody registered.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  // Sets a registered axis; false (nothing set) when no axis has the name.
  static bool SetAxis(std::string_view name, float value);

  // Buttons. An unknown name is created, unpressed.
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static void SetButtonDown(std::string_view name);
  static void SetButtonUp(std::string_view name);
  static bool ButtonExists(std::string_view name);
  static VirtualButton& VirtualButtonReference(std::string_view name);

  // Forgets every axis and button (a new scene starts from scratch in tests).
  static void Reset();

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Axes = std::unordered_map<std::string, std::shared_ptr<VirtualAxis>, Hash, std::equal_to<>>;
  using Buttons = std::unordered_map<std::string, std::unique_ptr<VirtualButton>, Hash, std::equal_to<>>;
  static Axes& axes();
  static Buttons& buttons();
};

}  // namespace engine
