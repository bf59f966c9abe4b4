/*
 * Plays clips by name and writes their weighted mix to the bones once per Evaluate. Each clip has
 * a state holding its time, weight and fade; Play and CrossFade only change states, and Evaluate
 * then advances them, sends clip events and poses the bones. Tracks refer to bones by index into a
 * shared list, so clips that move the same bone blend there. The player has to be enabled to be
 * evaluated, as OnEnable and OnDisable add it to and remove it from the animation system.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"

namespace engine {

void Animation::Awake() {
  try {
    // The default clip is added first because Play without a name starts the first state. A load
    // that throws ends the whole block, so the clips after it are not added either.
    if (!clip.empty()) AddClip(AnimationClip::Load(clip.path));
    for (auto& c : clips)
      if (!c.empty() && c != clip) AddClip(AnimationClip::Load(c.path));
  } catch (const std::exception& e) {
    log::Error("Animation on \"{}\": {}", gameObject()->name, e.what());
  }
}

void Animation::OnEnable() {
  anim::AnimationSystem::Add(this);
  if (playAutomatically && !isPlaying()) Play();
}

void Animation::OnDisable() { anim::AnimationSystem::Remove(this); }
void Animation::OnDestroy() { anim::AnimationSystem::Remove(this); }

void Animation::AddClip(std::shared_ptr<const AnimationClip> c, std::string name) {
  if (!c) return;
  if (name.empty()) name = c->name;
  // A clip added under a known name replaces the old one but keeps the state's time, weight and
  // speed, so pointers from GetState stay valid.
  if (AnimationState* s = GetState(name)) {
    s->clip = std::move(c);
    Bind(*s);
    return;
  }
  auto s = std::make_unique<AnimationState>();
  s->name = std::move(name);
  s->clip = std::move(c);
  Bind(*s);
  states_.push_back(std::move(s));
}

// A path that isn't found still gets an entry, with an empty object that Evaluate skips. Entries
// are only appended, so the indices held in the bindings stay valid.
int Animation::BoneFor(const std::string& path) {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].path == path) return static_cast<int>(i);
  Transform* t = transform()->Find(path);
  bones_.push_back({path, Ref<SceneObject>(t ? t->gameObject() : nullptr)});
  return static_cast<int>(bones_.size()) - 1;
}

void Animation::Bind(AnimationState& s) {
  s.bindings.clear();
  // One entry per track in track order: Evaluate reads bindings[k] as the bone of tracks[k].
  for (auto& tr : s.clip->tracks) s.bindings.push_back(BoneFor(tr.bone));
}

AnimationState* Animation::GetState(std::string_view name) {
  for (auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

bool Animation::Play() {
  // The default clip comes first when there is one.
  if (states_.empty()) return false;
  return Play(states_.front()->name);
}

bool Animation::Play(std::string_view name) {
  AnimationState* target = GetState(name);
  if (!target) {
    log::Warning("Animation on \"{}\": no clip named \"{}\"", gameObject()->name, name);
    return false;
  }
  for (auto& s : states_) {
    if (s.get() == target) continue;
    s->enabled = false;
    s->weight = 0;
    s->fadeSpeed = 0;
  }
  // A clip that is already playing carries on from its present time. One that starts with negative
  // speed begins at its end and runs to 0.
  if (!target->enabled) target->time = target->speed < 0 ? target->length() : 0.0f;
  target->enabled = true;
  target->weight = 1;
  target->fadeSpeed = 0;
  return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
  AnimationState* target = GetState(name);
  if (!target) {
    log::Warning("Animation on \"{}\": no clip named \"{}\"", gameObject()->name, name);
    return;
  }
  if (fadeLength <= 0) {
    Play(name);
    return;
  }
  const float rate = 1.0f / fadeLength;
  for (auto& s : states_) {
    // Clips that are already stopped are left out, so the fade can't bring them back.
    if (s.get() == target || !s->enabled) continue;
    s->fadeTarget = 0;
    s->fadeSpeed = rate;
  }
  if (!target->enabled) {
    target->time = 0;
    target->weight = 0;
  }
  target->enabled = true;
  target->fadeTarget = 1;
  target->fadeSpeed = rate;
}

bool Animation::IsPlaying(std::string_view name) const {
  for (auto& s : states_)
    if (s->name == name) return s->enabled;
  return false;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

void Animation::Stop() {
  for (auto& s : states_) {
    s->enabled = false;
    s->time = 0;
    s->weight = 0;
  }
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* s = GetState(name)) {
    s->enabled = false;
    s->time = 0;
    s->weight = 0;
  }
}

// The state's own mode wins, then the component's, then the clip's; the clip's loop flag decides
// when all three are Default.
ClipWrapMode Animation::WrapOf(const AnimationState& s) const {
  if (s.wrapMode != ClipWrapMode::Default) return s.wrapMode;
  if (wrapMode != ClipWrapMode::Default) return wrapMode;
  if (s.clip->wrapMode != ClipWrapMode::Default) return s.clip->wrapMode;
  return s.clip->loop ? ClipWrapMode::Loop : ClipWrapMode::Once;
}

void Animation::Evaluate(float dt) {
  struct Sample {
    AnimationState* s;
    float t;
  };
  Sample samples[16];
  int n = 0;
  float total = 0;
  for (auto& sp : states_) {
    AnimationState& s = *sp;
    if (!s.enabled) continue;
    if (s.fadeSpeed > 0) {
      // A 0.3 second fade has a speed of about 3.33 per second, so a step of 0.03 seconds moves
      // the weight by about 0.1.
      const float step = s.fadeSpeed * dt;
      s.weight =
          s.weight < s.fadeTarget ? std::min(s.fadeTarget, s.weight + step) : std::max(s.fadeTarget, s.weight - step);
      if (s.weight == s.fadeTarget) s.fadeSpeed = 0;
      if (s.weight <= 0 && s.fadeTarget <= 0) {
        s.enabled = false;
        s.time = 0;
        continue;
      }
    }
    const float prev = s.time;
    s.time += dt * s.speed;
    const float len = s.length();
    const ClipWrapMode w = WrapOf(s);
    float t = s.time;
    bool ended = false;
    if (len <= 0)
      t = 0;
    else if (w == ClipWrapMode::Loop)
      t = s.time - std::floor(s.time / len) * len;
    else if (w == ClipWrapMode::PingPong) {
      // The period is there and back: with a length of 2, time 3 gives 4 - 3 = 1 on the way back.
      const float m = std::fmod(std::abs(s.time), 2 * len);
      t = m <= len ? m : 2 * len - m;
    } else {
      t = std::clamp(s.time, 0.0f, len);
      ended = w == ClipWrapMode::Once && (s.time >= len || s.time < 0);
    }
    // Events on clip time, forward play within one pass.
    if (len > 0 && !s.clip->events.empty() && dt * s.speed > 0) {
      const float a = prev / len, b = s.time / len;
      for (auto& e : s.clip->events) {
        // An event is hit when its whole-pass count rises. For an event at 0.25, going from 0.9 to
        // 1.3 takes floor(0.65) = 0 to floor(1.05) = 1.
        const bool hit = w == ClipWrapMode::Loop ? std::floor(b - e.time) > std::floor(a - e.time)
                                                 : (a < e.time && e.time <= b) || (prev == 0 && e.time == 0);
        if (hit) reflect::Registry::SendMessage(gameObject(), e.function, e.argument);
      }
    }
    // States past the sixteenth still advance and send events but don't reach the pose.
    if (n < 16) {
      samples[n++] = {&s, t};
      total += s.weight;
    }
    if (ended) {
      // A clip played once stops on its last pose.
      s.enabled = false;
      s.time = 0;
    }
  }
  if (n == 0 || total <= 0) return;
  // Each bone: the weighted clips; weight they leave keeps the bone's pose.
  for (size_t b = 0; b < bones_.size(); ++b) {
    SceneObject* o = bones_[b].object.Get();
    if (!o) continue;
    Transform* tr = o->transform();
    Vector3 p(0), sc(0);
    Quaternion q(0, 0, 0, 0);
    float wp = 0, wq = 0, ws = 0;
    const Quaternion ref = tr->localRotation();
    for (int i = 0; i < n; ++i) {
      AnimationState& s = *samples[i].s;
      // Totals above 1 are scaled down, so two clips at weight 1 count half each. A total of 0.4
      // stays as it is and leaves 0.6 to the bone's present pose.
      const float w = s.weight / std::max(total, 1.0f);
      for (size_t k = 0; k < s.bindings.size(); ++k) {
        if (s.bindings[k] != static_cast<int>(b)) continue;
        const BoneTrack& track = s.clip->tracks[k];
        if (!track.position.empty()) p += track.position.Sample(samples[i].t) * w, wp += w;
        if (!track.rotation.empty()) {
          Quaternion r = track.rotation.Sample(samples[i].t);
          // q and -q are the same rotation; without matching signs the weighted sum could cancel
          // out.
          if (glm::dot(r, ref) < 0) r = -r;
          q = q + r * w;
          wq += w;
        }
        if (!track.scale.empty()) sc += track.scale.Sample(samples[i].t) * w, ws += w;
      }
    }
    if (wp > 0) tr->SetLocalPosition(p + tr->localPosition() * (1 - std::min(wp, 1.0f)));
    if (wq > 0) tr->SetLocalRotation(glm::normalize(q + ref * (1 - std::min(wq, 1.0f))));
    if (ws > 0) tr->SetLocalScale(sc + tr->localScale() * (1 - std::min(ws, 1.0f)));
  }
}

}  // namespace engine

ENGINE_REFLECT_AS(engine::Animation, engine::Behaviour, "Animation") {
  t.Field("clip", &engine::Animation::clip);
  t.Field("clips", &engine::Animation::clips);
  t.Field("playAutomatically", &engine::Animation::playAutomatically);
  t.Field("wrapMode", &engine::Animation::wrapMode);
  t.Method("Play", &engine::Animation::PlayNamed);
  t.Method("Stop", static_cast<void (engine::Animation::*)()>(&engine::Animation::Stop));
}
