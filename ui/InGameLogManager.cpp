/*
 * Turns game events into short lines on the HUD and brings them up one at a time.
 * RegisterNewMessage picks format and colour, fills a pooled copy of TextSample and leaves it
 * inactive in messageStack_. Update moves the front line to showedMessage_ once StartedShowTime
 * has passed since the last one, and notes in removal_ when it must leave. Lines go back through
 * ReturnLine when they expire, when too many are shown or when the queue is full.
 */
#include "ui/InGameLogManager.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/PoolManager.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Game::GlobalComponent {

namespace {

engine::Ref<InGameLogManager> instance;

// How a type reads on screen; {0} in the format gives way to the message's own text.
struct PresetRow {
  MessageType type;
  std::string_view format;
  engine::Color colour;
};
// BodyArmor has no row, so Preset returns false for it and its messages are dropped.
const std::array<PresetRow, 16> kPresets{{
    {MessageType::Money, "{0} 金钱", {0.8f, 1, 0.8f, 1}},
    {MessageType::HealthPack, "+{0}医疗箱", {1, 0.8f, 0.8f, 1}},
    {MessageType::Item, "{0}", {0.7f, 0.4f, 0.7f, 1}},
    {MessageType::Bullets, "{0} 子弹", {0.8f, 0.8f, 0.8f, 1}},
    {MessageType::QuestItem, "{0}", {0.8f, 0.8f, 1, 1}},
    {MessageType::QuestStart, "'{0}' 星星.", {1, 1, 0.8f, 1}},
    {MessageType::QuestFinished, "'{0}' 完成!", {1, 1, 0.8f, 1}},
    {MessageType::QuestFailed, "'{0}' 失败!", {1, 0, 0, 1}},
    {MessageType::SitInCar, "{0}", {1, 0.8f, 0.1f, 1}},
    {MessageType::AddQuestTime, "+{0} 秒", {1, 0.5f, 0.5f, 1}},
    {MessageType::RadioName, "{0}", {0, 0.5f, 1, 1}},
    {MessageType::Enegry, "+{0} 能量", {1, 0.5f, 1, 1}},
    {MessageType::Experience, "+{0} 经验", {0, 0.8f, 0, 1}},
    {MessageType::Gems, "+{0} 钻石", {1, 1, 1, 1}},
    {MessageType::Collect, "+{0}", {1, 1, 1, 1}},
    {MessageType::NegativeMoney, "{0} 金钱", {1, 0, 0, 1}},
}};

// Keys are compared exactly, case included.
const std::array<std::pair<std::string_view, std::string_view>, 10> kAmmoNames{{
    {"mm9", "9毫米"},
    {"Magnum357", "马格南357"},
    {"NATO556mm", "北约556mm"},
    {"mm762", "762毫米"},
    {"cal12", "12卡"},
    {"Rocket", "火箭"},
    {"HomingRocket", "归巢火箭"},
    {"Grenade", "手榴弹"},
    {"Battery", "电池"},
    {"HVBattery", "高压电池"},
}};

}  // namespace

InGameLogManager* InGameLogManager::Instance() {
  InGameLogManager* m = instance.Get();
  if (!m) throw std::runtime_error("InGameLogManager is not initialized");
  return m;
}

bool InGameLogManager::HasInstance() { return instance.Get() != nullptr; }

void InGameLogManager::Awake() {
  instance.Reset(this);
  // RegisterNewMessage removes waiting lines until their number is below this limit. With 0 that
  // loop would call front() on an empty queue.
  if (MaxQueuedMessages < 1)
    throw std::invalid_argument("InGameLogManager on '" + gameObject()->name +
                                "': MaxQueuedMessages must be at least 1, not " + std::to_string(MaxQueuedMessages));
  // Room is made once, for the limits as they stand now. A new line joins the shown list before
  // the list is trimmed, so even a MaxMessageCount of 0 needs one place.
  messageStack_.reserve(static_cast<std::size_t>(MaxQueuedMessages) + 1);
  showedMessage_.reserve(static_cast<std::size_t>(std::max(MaxMessageCount, 1)) + 1);
  removal_.reserve(showedMessage_.capacity());
}

void InGameLogManager::OnDestroy() {
  // Another log may have registered since; its registration must stay.
  if (instance.Get() == this) instance.Reset();
}

bool InGameLogManager::Preset(MessageType type, std::string_view& format, engine::Color& colour) {
  for (const PresetRow& row : kPresets)
    if (row.type == type) {
      format = row.format;
      colour = row.colour;
      return true;
    }
  return false;
}

std::string InGameLogManager::GetDes(const std::string& text) {
  for (const auto& [key, shown] : kAmmoNames)
    if (text == key) return std::string(shown);
  return text;
}

// With a last line at 10.0 s and a StartedShowTime of 0.3, this turns true just after 10.3. The
// starting value of -1e9 makes it true from the beginning.
bool InGameLogManager::LogFree() const { return engine::Time::time() > lastMessageShowedTime + StartedShowTime; }

void InGameLogManager::RegisterNewMessage(MessageType type, const std::string& specificString) {
  engine::log::Debug("InGameLog", "specificString:{}", specificString);
  std::string_view format;
  engine::Color colour;
  // Checked before a pooled line is taken, so a type that shows nothing costs none.
  if (!Preset(type, format, colour)) return;
  engine::ui::Text* sample = TextSample.Get();
  if (!sample) {
    engine::log::Error("InGameLogManager on '{}' has no TextSample; the message '{}' is dropped", gameObject()->name,
                       specificString);
    return;
  }
  std::string line(format);
  // Only the first {0} is filled, and ammunition names are translated on the way: Bullets with
  // "NATO556mm" reads "北约556mm 子弹", while Money with "50" reads "50 金钱".
  if (const auto at = line.find("{0}"); at != std::string::npos) line.replace(at, 3, GetDes(specificString));

  // A hidden log keeps only the newest lines: the oldest waiting one goes back first.
  while (static_cast<int>(messageStack_.size()) >= MaxQueuedMessages) {
    // With a limit of 24 and 24 lines waiting, one is given back here and the new one makes 24
    // again. Doing this before GetFromPool means the log does not hold an extra line in between.
    engine::SceneObject* oldest = messageStack_.front().Get();
    messageStack_.erase(messageStack_.begin());
    ReturnLine(oldest);
  }

  engine::SceneObject* copy = PoolManager::Instance()->GetFromPool(sample->gameObject());
  if (engine::SceneObject* panel = InGameLogPanel.Get()) copy->transform()->SetParent(panel->transform(), false);
  // A pooled line may have served another message before, so scale, text and colour are written
  // anew.
  copy->transform()->SetLocalScale(engine::Vector3(1, 1, 1));
  if (auto* text = copy->GetComponent<engine::ui::Text>()) {
    text->text = std::move(line);
    text->color = colour;
  }
  // The line waits inactive until Update gives it its place and its removal time.
  copy->SetActive(false);
  messageStack_.emplace_back(copy);
}

void InGameLogManager::ReturnLine(engine::SceneObject* line) {
  if (!line) return;
  // When ReturnToPool answers false, the line is at least taken off the screen.
  if (!PoolManager::Instance()->ReturnToPool(line)) line->SetActive(false);
}

void InGameLogManager::RemoveMessageImmediate(engine::SceneObject* line) {
  // Both lists forget the line before it goes back. An entry left in removal_ would later remove
  // the same object again, perhaps while it already shows another message.
  std::erase_if(showedMessage_, [line](const engine::Ref<engine::SceneObject>& l) { return l.Get() == line; });
  std::erase_if(removal_, [line](const Shown& s) { return s.line.Get() == line; });
  ReturnLine(line);
}

void InGameLogManager::Update() {
  const double now = engine::Time::time();
  // Lines on screen run out also while the log is hidden.
  for (std::size_t i = 0; i < removal_.size();) {
    // The line's object no longer exists, so only its clock is left to drop. Erasing shifts the
    // next entry to index i, which is why i does not advance.
    if (!removal_[i].line) {
      removal_.erase(removal_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (now >= removal_[i].removeAt) {
      // This call erases the entry from removal_ itself, so again i must stay.
      RemoveMessageImmediate(removal_[i].line.Get());
      continue;
    }
    ++i;
  }
  std::erase_if(showedMessage_, [](const engine::Ref<engine::SceneObject>& l) { return !l; });

  engine::ui::RectTransform* start = StartTextPosition.Get();
  // While the start place is hidden, waiting lines stay queued and no new removal times begin.
  if (!start || !start->gameObject()->activeInHierarchy()) return;

  if (!messageStack_.empty() && now > lastMessageShowedTime + StartedShowTime) {
    engine::SceneObject* line = messageStack_.front().Get();
    // Taken out even if its object is gone, so an empty entry cannot block the queue. In that case
    // lastMessageShowedTime is unchanged and the next line can follow in the next update.
    messageStack_.erase(messageStack_.begin());
    if (line) {
      if (auto* rect = line->GetComponent<engine::ui::RectTransform>())
        rect->anchoredPosition = start->anchoredPosition;
      line->transform()->SetAsLastSibling();
      line->SetActive(true);
      showedMessage_.emplace_back(line);
      // The life counts from showing, not from queueing: shown at 10 s with a MessageLifeTime of
      // 3, the line leaves in the first update at 13 s or later.
      removal_.push_back(Shown{engine::Ref<engine::SceneObject>(line), now + MessageLifeTime});
      lastMessageShowedTime = static_cast<float>(now);
    }
  }
  // Trims on reaching the limit, not on passing it: with 4, the fourth line sends the oldest away
  // in the same update and three remain.
  if (!showedMessage_.empty() && static_cast<int>(showedMessage_.size()) >= MaxMessageCount)
    RemoveMessageImmediate(showedMessage_.front().Get());
}

}  // namespace Game::GlobalComponent

namespace gc = Game::GlobalComponent;

ENGINE_ENUM(gc::MessageType, {"Money", gc::MessageType::Money}, {"HealthPack", gc::MessageType::HealthPack},
            {"Item", gc::MessageType::Item}, {"Bullets", gc::MessageType::Bullets},
            {"QuestItem", gc::MessageType::QuestItem}, {"QuestStart", gc::MessageType::QuestStart},
            {"QuestFinished", gc::MessageType::QuestFinished}, {"QuestFailed", gc::MessageType::QuestFailed},
            {"SitInCar", gc::MessageType::SitInCar}, {"AddQuestTime", gc::MessageType::AddQuestTime},
            {"RadioName", gc::MessageType::RadioName}, {"Enegry", gc::MessageType::Enegry},
            {"Experience", gc::MessageType::Experience}, {"Gems", gc::MessageType::Gems},
            {"Collect", gc::MessageType::Collect}, {"NegativeMoney", gc::MessageType::NegativeMoney},
            {"BodyArmor", gc::MessageType::BodyArmor});

ENGINE_REFLECT_AS(gc::InGameLogManager, engine::Behaviour, "InGameLogManager") {
  t.Field("TextSample", &gc::InGameLogManager::TextSample);
  t.Field("InGameLogPanel", &gc::InGameLogManager::InGameLogPanel);
  t.Field("StartTextPosition", &gc::InGameLogManager::StartTextPosition);
  t.Field("MaxMessageCount", &gc::InGameLogManager::MaxMessageCount);
  t.Field("StartedShowTime", &gc::InGameLogManager::StartedShowTime);
  t.Field("MessageLifeTime", &gc::InGameLogManager::MessageLifeTime);
  t.Field("MaxQueuedMessages", &gc::InGameLogManager::MaxQueuedMessages);
  t.Field("lastMessageShowedTime", &gc::InGameLogManager::lastMessageShowedTime);
}
