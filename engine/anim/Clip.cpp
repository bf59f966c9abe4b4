/*
 * Turns a clip's JSON into keys, events and curves, and samples its vectors, rotations and root
 * motion at a given time. Load goes through the shared asset cache to FromJson, which refuses keys
 * out of time order, so the sampling code can search them as they are. RootMotion takes normalized
 * times, splits them into passes of the clip and chains the deltas that RootBetween measures from
 * the sampled root keys in seconds.
 */
#include "engine/anim/Clip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Assets.h"
#include "engine/anim/Controller.h"
#include "engine/reflect/MathCodecs.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/Numbers.h"

namespace engine {
namespace {

// A clip from data lasts longer than this (seconds).
constexpr double kMinLength = 0.001;
// Whole passes of a looping clip that one root-motion step walks at most.
constexpr int kMaxPasses = 1000;

// With keys at 0, 0.5 and 1, a t of 0.5 gives index 1. Both Sample methods return early for t at
// or beyond the end keys, which is what makes key i + 1 exist for them.
size_t Segment(const std::vector<float>& times, float t) {
  // Index of the last key at or before t (clips have few keys; the search is cheap).
  auto it = std::upper_bound(times.begin(), times.end(), t);
  return it == times.begin() ? 0 : static_cast<size_t>(it - times.begin()) - 1;
}

// Adds one time and one value per key, so both lists share their indexes. The checks rely on Fail
// not returning: a short key must not reach k[3].
void ReadKeys(const Json& j, std::vector<float>& times, std::vector<Vector3>& values, reflect::ReadContext& c) {
  if (!j.is_array()) c.Fail("expected a list of keys [seconds, x, y, z]");
  for (const Json& k : j) {
    if (!k.is_array() || k.size() != 4) c.Fail("a key is [seconds, x, y, z]");
    for (const Json& n : k)
      if (!n.is_number()) c.Fail("keys hold numbers");
    const float t = reflect::Number<float>(k[0], c);
    // Equal times are let through and make a jump: with keys at 0, 1, 1 and 2 seconds, times just
    // under 1 blend toward the second key, and 1 itself gives the third.
    if (!times.empty() && t < times.back()) c.Fail("keys must be in time order");
    times.push_back(t);
    values.emplace_back(reflect::Number<float>(k[1], c), reflect::Number<float>(k[2], c),
                        reflect::Number<float>(k[3], c));
  }
}

void ReadVector(const Json& j, VectorKeys& out, reflect::ReadContext& c) { ReadKeys(j, out.times, out.values, c); }

// Each key is compared with the one already stored, sign change included, so the whole chain stays
// consistent. A three-quarter turn between two keys thus plays as a quarter turn the other way.
void ReadRotation(const Json& j, RotationKeys& out, reflect::ReadContext& c) {
  std::vector<Vector3> euler;
  ReadKeys(j, out.times, euler, c);
  for (auto& e : euler) {
    Quaternion q = math::Euler(e);
    // Neighbouring keys on the same hemisphere, so sampling takes the short way.
    if (!out.values.empty() && glm::dot(out.values.back(), q) < 0) q = -q;
    out.values.push_back(q);
  }
}

// The first of "int", "float" and "string" that is present decides the kind; an event with none of
// them carries the empty monostate.
reflect::Arg ReadArg(const Json& e, reflect::ReadContext& c) {
  if (e.contains("int")) {
    if (!e["int"].is_number_integer()) c.Fail("\"int\" must be a whole number");
    return reflect::Number<int>(e["int"], c);
  }
  if (e.contains("float")) {
    if (!e["float"].is_number()) c.Fail("\"float\" must be a number");
    return reflect::Number<float>(e["float"], c);
  }
  if (e.contains("string")) {
    if (!e["string"].is_string()) c.Fail("\"string\" must be a text");
    return e["string"].get<std::string>();
  }
  return std::monostate{};
}

}  // namespace

// Keys at 1 and 3 seconds sampled at 1.5 give s = 0.25. Without keys the result is zero, so a
// missing root position counts as no movement.
Vector3 VectorKeys::Sample(float t) const {
  if (times.empty()) return Vector3(0);
  if (t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  const size_t i = Segment(times, t);
  const float span = times[i + 1] - times[i];
  const float s = span > 0 ? (t - times[i]) / span : 1.0f;
  return glm::mix(values[i], values[i + 1], s);
}

Quaternion RotationKeys::Sample(float t) const {
  if (times.empty()) return Quaternion(1, 0, 0, 0);
  if (t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  const size_t i = Segment(times, t);
  const float span = times[i + 1] - times[i];
  const float s = span > 0 ? (t - times[i]) / span : 1.0f;
  // Neighbouring keys are close: a normalised lerp is as good as a slerp there and far cheaper.
  const Quaternion& a = values[i];
  const Quaternion& b = values[i + 1];
  // The dot product is the cosine of half the angle between the keys, so 0.7 is about 91 degrees;
  // wider gaps slerp. The weighted sum can be shorter than a unit quaternion, hence the normalize.
  if (glm::dot(a, b) > 0.7f) return glm::normalize(a * (1 - s) + b * s);
  return glm::slerp(a, b, s);
}

// Takes seconds within one pass, in either order. Movement is turned into the root's own frame at
// t0 and rotation is relative to r0, so deltas can be chained with Then.
RootDelta AnimationClip::RootBetween(float t0, float t1) const {
  const Vector3 p0 = rootPosition.Sample(t0), p1 = rootPosition.Sample(t1);
  const Quaternion r0 = rootRotation.Sample(t0), r1 = rootRotation.Sample(t1);
  const Quaternion inv = glm::inverse(r0);
  return {inv * (p1 - p0), glm::normalize(inv * r1)};
}

RootDelta AnimationClip::RootMotion(double from, double to) const {
  // Infinite or NaN times stop here, before the pass arithmetic below could turn them into NaN
  // sample times.
  if (!hasRootMotion() || from == to || !std::isfinite(from) || !std::isfinite(to)) return {};
  const float len = length > 0 ? length : 1.0f;
  if (!loop) {
    // Nothing moves outside the single pass: from 0.8 to 1.3 only 0.8 to 1 counts, and from 1.3 to
    // 1.6 both ends become 1.
    const double a = std::clamp(from, 0.0, 1.0), b = std::clamp(to, 0.0, 1.0);
    return RootBetween(static_cast<float>(a * len), static_cast<float>(b * len));
  }
  // The rest of the first pass, the whole passes, the start of the last; backward
  // play walks them in reverse. The whole passes are one delta applied over and
  // over, at most kMaxPasses times: a clip that is very short for its speed (or a
  // jump in time) moves the root that far and no further, in bounded time.
  const bool forward = to > from;
  // Backward play that starts on a whole number belongs to the pass below it: from 2.0 down to
  // 1.25 both ends give pass 1, sampled from its end back to a quarter. With floor, 2.0 would fall
  // in pass 2.
  const double first = forward ? std::floor(from) : std::ceil(from) - 1.0;
  const double last = forward ? std::floor(to) : std::ceil(to) - 1.0;
  // The pass is subtracted while still in double, so a clip that has looped many times keeps its
  // fraction when the result narrows to float.
  const auto at = [len](double t, double pass) { return static_cast<float>((t - pass) * len); };
  if (first == last) return RootBetween(at(from, first), at(to, first));
  // Where play leaves a pass and where it enters the next.
  const float leave = forward ? len : 0.0f, enter = forward ? 0.0f : len;
  RootDelta total = RootBetween(at(from, first), leave);
  const RootDelta whole = RootBetween(enter, leave);
  // The two end passes are taken separately, hence the minus 1: 0.75 to 3.25 has two whole passes
  // between. The cap comes before the conversion because a huge double does not fit an int.
  const double between = std::min(std::fabs(last - first) - 1.0, static_cast<double>(kMaxPasses));
  for (int i = 0; i < static_cast<int>(between); ++i) total = total.Then(whole);
  return total.Then(RootBetween(enter, at(to, last)));
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& j, const std::string& file) {
  reflect::ReadContext c;
  c.file = file;
  if (!j.is_object()) c.Fail("a clip is a JSON object");
  auto clip = std::make_shared<AnimationClip>();
  for (auto& [key, v] : j.items()) {
    c.field = key;
    if (key == "name") {
      if (!v.is_string()) c.Fail("expected a text");
      clip->name = v.get<std::string>();
    } else if (key == "length") {
      if (!v.is_number()) c.Fail("expected a length in seconds");
      // A loop of next to no length would pass through thousands of times a frame.
      clip->length = reflect::Number<float>(v, c);
      if (!(clip->length > kMinLength))
        c.Fail("a clip lasts more than " + Json(kMinLength).dump() + " seconds, not " + v.dump());
    } else if (key == "loop") {
      if (!v.is_boolean()) c.Fail("expected true or false");
      clip->loop = v.get<bool>();
    } else if (key == "wrapMode") {
      reflect::Codec<ClipWrapMode>::Read(v, clip->wrapMode, c);
      // These two modes switch looping on; the others leave loop as it stands.
      if (clip->wrapMode == ClipWrapMode::Loop || clip->wrapMode == ClipWrapMode::PingPong) clip->loop = true;
    } else if (key == "tracks") {
      if (!v.is_array()) c.Fail("expected a list of tracks");
      for (const Json& t : v) {
        if (!t.is_object() || !t.contains("bone") || !t["bone"].is_string()) c.Fail("a track needs a \"bone\" path");
        BoneTrack track;
        track.bone = t["bone"].get<std::string>();
        for (auto& [tk, tv] : t.items()) {
          c.field = "tracks/" + track.bone + "/" + tk;
          if (tk == "bone") continue;
          if (tk == "position")
            ReadVector(tv, track.position, c);
          else if (tk == "rotation")
            ReadRotation(tv, track.rotation, c);
          else if (tk == "scale")
            ReadVector(tv, track.scale, c);
          else
            reflect::FailUnknownKey(c, tk, reflect::Keys({"position", "rotation", "scale"}), "track");
        }
        clip->tracks.push_back(std::move(track));
      }
    } else if (key == "rootMotion") {
      if (!v.is_object()) c.Fail("expected {\"position\": [...], \"rotation\": [...]}");
      for (auto& [rk, rv] : v.items()) {
        c.field = "rootMotion/" + rk;
        if (rk == "position")
          ReadVector(rv, clip->rootPosition, c);
        else if (rk == "rotation")
          ReadRotation(rv, clip->rootRotation, c);
        else
          reflect::FailUnknownKey(c, rk, reflect::Keys({"position", "rotation"}), "root-motion");
      }
    } else if (key == "events") {
      if (!v.is_array()) c.Fail("expected a list of events");
      for (const Json& e : v) {
        if (!e.is_object() || !e.contains("function") || !e["function"].is_string())
          c.Fail("an event needs a \"function\" name");
        if (!e.contains("time") || !e["time"].is_number()) c.Fail("an event needs a normalized \"time\"");
        AnimationEvent ev{reflect::Number<float>(e["time"], c), e["function"].get<std::string>(), ReadArg(e, c)};
        if (ev.time < 0 || ev.time > 1) c.Fail("event times are normalized, 0 to 1");
        clip->events.push_back(std::move(ev));
      }
      // The stable sort keeps events that share a time in the order the file lists them.
      std::stable_sort(clip->events.begin(), clip->events.end(),
                       [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    } else if (key == "curves") {
      if (!v.is_array()) c.Fail("expected a list of curves");
      for (size_t n = 0; n < v.size(); ++n) {
        const Json& cj = v[n];
        c.field = "curves/" + std::to_string(n);
        if (!cj.is_object()) c.Fail("a curve is an object");
        const bool toParameter = cj.contains("parameter");
        // Equal truth values are the two wrong cases: both kinds of target named, or neither. A
        // lone "type" or "field" passes here and is caught further down.
        if (toParameter == (cj.contains("type") || cj.contains("field")))
          c.Fail("a curve drives either a \"parameter\" or a component's \"type\" and \"field\"");
        if (!cj.contains("curve")) c.Fail("a curve needs its \"curve\" keys");
        for (auto& [ck, cv] : cj.items()) {
          const bool text = ck == "parameter" || ck == "type" || ck == "field" || ck == "path";
          if (!text && ck != "curve") {
            c.field += "/" + ck;
            reflect::FailUnknownKey(c, ck, reflect::Keys({"parameter", "path", "type", "field", "curve"}), "curve");
          }
          if (text && !cv.is_string()) {
            c.field += "/" + ck;
            c.Fail("expected a text");
          }
        }
        AnimationCurve curve;
        {
          // Errors inside the codec should name the curve's keys, while the checks after it
          // concern the whole entry, so the shorter field name is put back.
          const std::string at = c.field;
          c.field = at + "/curve";
          reflect::Codec<AnimationCurve>::Read(cj["curve"], curve, c);
          c.field = at;
        }
        if (toParameter) {
          ParameterCurve pc;
          pc.parameter = cj["parameter"].get<std::string>();
          // Animator's by-name calls use the same hash, so the curve's target can be matched by
          // id.
          pc.hash = StringToHash(pc.parameter);
          pc.curve = std::move(curve);
          clip->parameterCurves.push_back(std::move(pc));
          continue;
        }
        if (!cj.contains("type") || !cj.contains("field")) c.Fail("a field curve needs a \"type\" and a \"field\"");
        FieldCurve fc;
        fc.path = cj.value("path", std::string());
        fc.type = cj["type"].get<std::string>();
        fc.field = cj["field"].get<std::string>();
        // Caught here rather than on the first frame that plays the clip.
        const reflect::TypeInfo* type = reflect::Registry::Find(fc.type);
        if (!type) c.Fail("no component type \"" + fc.type + "\"");
        if (!type->FindField(fc.field)) c.Fail(fc.type + " declares no field \"" + fc.field + "\"");
        fc.curve = std::move(curve);
        clip->fieldCurves.push_back(std::move(fc));
      }
    } else {
      reflect::FailUnknownKey(c, key, {}, "clip");
    }
  }
  if (clip->name.empty()) {
    // A clip without a name takes its file's, cut at the first dot: "anim/run.fast.json" gives
    // "run".
    const auto slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    clip->name = base.substr(0, base.find('.'));
  }
  return clip;
}

// A file that fails to parse throws before anything is stored, so the next call reads it again.
std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& path) {
  return anim::Assets::Get<AnimationClip>(path, [](const Json& j, const std::string& file) {
    return std::shared_ptr<const AnimationClip>(FromJson(j, file));
  });
}

}  // namespace engine

ENGINE_ENUM(engine::ClipWrapMode, {"Default", engine::ClipWrapMode::Default}, {"Once", engine::ClipWrapMode::Once},
            {"Loop", engine::ClipWrapMode::Loop}, {"PingPong", engine::ClipWrapMode::PingPong},
            {"ClampForever", engine::ClipWrapMode::ClampForever});
