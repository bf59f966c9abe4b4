/*
 * Makes the city's description readable from data, checks it after reading and answers questions
 * about its sector grid. A required value that is left out shows as a marker: NaN in floats and
 * vectors, kUnsetCount or -1 in whole numbers, an empty name or list. OnAfterRead reports these
 * markers as missing and then tests ranges and overlaps. It checks the grid's own values first,
 * because OnGrid, which later judges land, streets and places, is computed from them. Shipped and
 * FromJson both obtain their object through Assets.
 */
#include "world/layout/CityDescription.h"

#include <cmath>
#include <map>

#include "engine/reflect/Assets.h"

namespace city {

// Basins, beaches, hand-made parts and landmarks share this type. OnAfterRead demands Depth for
// basins and Height for landmarks, and does not look at them for the others.
void Area::Reflect(engine::reflect::FieldList<Area>& l) {
  l.Field("Name", &Area::Name).Field("Min", &Area::Min).Field("Max", &Area::Max);
  l.Field("Depth", &Area::Depth).Field("Height", &Area::Height).Field("Solid", &Area::Solid);
}
void District::Reflect(engine::reflect::FieldList<District>& l) {
  l.Field("Name", &District::Name).Field("Sectors", &District::Sectors);
  l.Field("MinHeight", &District::MinHeight).Field("MaxHeight", &District::MaxHeight);
}
void Street::Reflect(engine::reflect::FieldList<Street>& l) {
  l.Field("Name", &Street::Name).Field("From", &Street::From).Field("To", &Street::To);
  l.Field("Lanes", &Street::Lanes).Field("LaneWidth", &Street::LaneWidth);
  l.Field("SpacerLineWidth", &Street::SpacerLineWidth).Field("SpeedLimit", &Street::SpeedLimit);
}
// OnAfterRead puts no condition on Group or Yaw.
void PlaceSpec::Reflect(engine::reflect::FieldList<PlaceSpec>& l) {
  l.Field("Name", &PlaceSpec::Name).Field("Kind", &PlaceSpec::Kind).Field("Group", &PlaceSpec::Group);
  l.Field("Position", &PlaceSpec::Position).Field("Yaw", &PlaceSpec::Yaw).Field("Clear", &PlaceSpec::Clear);
}

void Look::Reflect(engine::reflect::FieldList<Look>& l) { l.Field("Name", &Look::Name).Field("Color", &Look::Color); }

// The first match wins, as duplicate names are not refused; null when none matches. The pointer
// leads into Looks and lasts until that vector changes.
const Look* CityDescription::FindLook(const std::string& name) const {
  for (const Look& l : Looks)
    if (l.Name == name) return &l;
  return nullptr;
}

}  // namespace city

// OnAfterRead spells these names again in its messages, so a renamed field has to be changed there
// too.
ENGINE_ASSET_AS(city::CityDescription, engine::reflect::DataAsset, "CityDescription") {
  using D = city::CityDescription;
  t.Field("Seed", &D::Seed);
  t.Field("Center", &D::Center);
  t.Field("SectorLineCount", &D::SectorLineCount);
  t.Field("SectorSize", &D::SectorSize);
  t.Field("Land", &D::Land);
  t.Field("SeaLevel", &D::SeaLevel);
  t.Field("SeabedDepth", &D::SeabedDepth);
  t.Field("PortBasins", &D::PortBasins);
  t.Field("Beaches", &D::Beaches);
  t.Field("HandMade", &D::HandMade);
  t.Field("Districts", &D::Districts);
  t.Field("Streets", &D::Streets);
  t.Field("SidewalkWidth", &D::SidewalkWidth);
  t.Field("CurbHeight", &D::CurbHeight);
  t.Field("LotWidth", &D::LotWidth);
  t.Field("PropSpacing", &D::PropSpacing);
  t.Field("Landmarks", &D::Landmarks);
  t.Field("Places", &D::Places);
  t.Field("Looks", &D::Looks);
}

namespace city {
namespace {

// Comparisons with NaN are false, so a missing number would slip through a test such as v <= 0 and
// needs this one of its own.
bool Unset(float v) { return std::isnan(v); }
// One absent component makes the whole vector count as missing.
bool Unset(engine::Vector2 v) { return std::isnan(v.x) || std::isnan(v.y); }
bool Unset(engine::Vector3 v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

// Builds the key for a message: list Streets, index 2 and key Lanes give Streets[2].Lanes.
std::string At(const std::string& list, size_t i, const char* key) {
  return list + "[" + std::to_string(i) + "]." + key;
}

}  // namespace

// The low corner of the grid; y of the result carries the world's z. With 4 sectors of size 100 a
// side and Center.x 50, h is 200 and the corner lies at x -150.
engine::Vector2 CityDescription::StartPoint() const {
  const float h = SectorLineCount * SectorSize * 0.5f;
  return engine::Vector2(Center.x - h, Center.z - h);
}
// The opposite corner: x 250 with the same numbers.
engine::Vector2 CityDescription::EndPoint() const {
  const float h = SectorLineCount * SectorSize * 0.5f;
  return engine::Vector2(Center.x + h, Center.z + h);
}
// Points on the edges count as on the grid. A NaN coordinate fails the comparisons and counts as
// off.
bool CityDescription::OnGrid(engine::Vector2 p) const {
  const engine::Vector2 s = StartPoint(), e = EndPoint();
  return p.x >= s.x && p.x <= e.x && p.y >= s.y && p.y <= e.y;
}
// Numbers the sectors from 0, row by row along x. With the start at (0, 0), size 100 and 4 sectors
// a side, (250, 130) lies in column 2 of row 1, which gives 2 + 1 * 4 = 6.
int CityDescription::SectorOf(engine::Vector2 p) const {
  // Needed before the casts, which round towards zero: a point 50 before the start gives -0.5 and
  // would land in column 0.
  if (!OnGrid(p)) return -1;
  const engine::Vector2 s = StartPoint();
  const int x = static_cast<int>((p.x - s.x) / SectorSize);
  const int z = static_cast<int>((p.y - s.y) / SectorSize);
  // A point exactly on the far edge passes OnGrid, yet 400 / 100 gives column 4 where the last one
  // is 3.
  if (x >= SectorLineCount || z >= SectorLineCount) return -1;
  return x + z * SectorLineCount;
}

// Absence is tested before range, so an omitted value is reported as missing first.
void CityDescription::OnAfterRead(engine::reflect::ReadContext& c) {
  auto fail = [&c](const std::string& key, const std::string& what) {
    c.field = key;
    c.Fail(what);
  };
  auto missing = [&fail](const std::string& key) { fail(key, "missing"); };
  auto area = [&](const std::string& key, const Area& a) {
    if (a.Name.empty()) missing(key + ".Name");
    if (Unset(a.Min)) missing(key + ".Min");
    if (Unset(a.Max)) missing(key + ".Max");
    // Max equal to Min passes, so an area may have no extent.
    if (a.Max.x < a.Min.x || a.Max.y < a.Min.y) fail(key + ".Max", "the area has a negative size (Max is below Min)");
  };

  // As -1 is the marker, a file that says -1 is told the seed is missing, while -2 gets the range
  // message.
  if (Seed == -1) missing("Seed");
  if (Seed < 0) fail("Seed", "must be 0 or more");
  if (Unset(Center)) missing("Center");
  if (SectorLineCount == kUnsetCount) missing("SectorLineCount");
  if (SectorLineCount <= 0) fail("SectorLineCount", "must be more than 0");
  if (Unset(SectorSize)) missing("SectorSize");
  if (SectorSize <= 0) fail("SectorSize", "must be more than 0");
  // Checked here and not through area, which would also demand a name.
  if (Unset(Land.Min)) missing("Land.Min");
  if (Unset(Land.Max)) missing("Land.Max");
  if (Land.Max.x < Land.Min.x || Land.Max.y < Land.Min.y) fail("Land.Max", "the area has a negative size (Max is below Min)");
  // Two corners are enough, as land and grid are both rectangles along the axes.
  if (!OnGrid(Land.Min) || !OnGrid(Land.Max)) fail("Land", "the land reaches off the grid");
  if (Unset(SeaLevel)) missing("SeaLevel");
  if (Unset(SeabedDepth)) missing("SeabedDepth");
  // Depths are heights on the same scale as SeaLevel, not distances below it: with the sea at 0, a
  // seabed at -8 passes and one at 8 fails.
  if (SeabedDepth >= SeaLevel) fail("SeabedDepth", "the seabed must lie below the sea level");
  for (size_t i = 0; i < PortBasins.size(); ++i) {
    area("PortBasins[" + std::to_string(i) + "]", PortBasins[i]);
    if (Unset(PortBasins[i].Depth)) missing(At("PortBasins", i, "Depth"));
    if (PortBasins[i].Depth >= SeaLevel) fail(At("PortBasins", i, "Depth"), "the basin's bed must lie below the sea level");
  }
  for (size_t i = 0; i < Beaches.size(); ++i) area("Beaches[" + std::to_string(i) + "]", Beaches[i]);
  for (size_t i = 0; i < HandMade.size(); ++i) area("HandMade[" + std::to_string(i) + "]", HandMade[i]);

  const int count = SectorLineCount * SectorLineCount;
  // Maps a sector to the index of the district that claimed it first; kept across the whole loop
  // to find overlaps.
  std::map<int, size_t> owner;
  for (size_t i = 0; i < Districts.size(); ++i) {
    const District& d = Districts[i];
    if (d.Name.empty()) missing(At("Districts", i, "Name"));
    if (d.Sectors.empty()) missing(At("Districts", i, "Sectors"));
    if (d.MinHeight < 0 || d.MaxHeight < d.MinHeight)
      fail(At("Districts", i, "MaxHeight"), "heights must be 0 or more, MaxHeight not below MinHeight");
    for (int s : d.Sectors) {
      if (s < 0 || s >= count)
        fail(At("Districts", i, "Sectors"), "sector " + std::to_string(s) + " is not on the grid of " +
                                                std::to_string(count) + " sectors");
      // emplace leaves an existing entry alone, so it->second is the earlier owner. A sector
      // listed twice in one district is refused too, under that district's own name. Sectors in no
      // district are accepted.
      auto [it, added] = owner.emplace(s, i);
      if (!added)
        fail(At("Districts", i, "Sectors"), "sector " + std::to_string(s) + " is in district \"" +
                                                Districts[it->second].Name + "\" already (districts overlap)");
    }
  }
  for (size_t i = 0; i < Streets.size(); ++i) {
    const Street& s = Streets[i];
    if (s.Name.empty()) missing(At("Streets", i, "Name"));
    if (Unset(s.From)) missing(At("Streets", i, "From"));
    if (Unset(s.To)) missing(At("Streets", i, "To"));
    if (s.Lanes == kUnsetCount) missing(At("Streets", i, "Lanes"));
    if (s.Lanes <= 0) fail(At("Streets", i, "Lanes"), "must be 1 or more");
    if (Unset(s.LaneWidth)) missing(At("Streets", i, "LaneWidth"));
    if (s.LaneWidth <= 0) fail(At("Streets", i, "LaneWidth"), "must be more than 0");
    if (Unset(s.SpacerLineWidth)) missing(At("Streets", i, "SpacerLineWidth"));
    if (s.SpacerLineWidth < 0) fail(At("Streets", i, "SpacerLineWidth"), "must be 0 or more");
    if (Unset(s.SpeedLimit)) missing(At("Streets", i, "SpeedLimit"));
    if (s.SpeedLimit <= 0) fail(At("Streets", i, "SpeedLimit"), "must be more than 0");
    if (!OnGrid(s.From)) fail(At("Streets", i, "From"), "the street starts off the grid");
    if (!OnGrid(s.To)) fail(At("Streets", i, "To"), "the street ends off the grid");
    // Compared exactly: (0, 0) to (100, 0) passes, (0, 0) to (100, 0.5) does not. Equal ends pass
    // as well, which is why the length is tested next.
    if (s.From.x != s.To.x && s.From.y != s.To.y) fail(At("Streets", i, "To"), "a street runs along x or along z");
    if (s.From == s.To) fail(At("Streets", i, "To"), "the street has no length");
  }
  // Zero is accepted for the sidewalk and the curb, but not for LotWidth and PropSpacing below.
  if (Unset(SidewalkWidth)) missing("SidewalkWidth");
  if (SidewalkWidth < 0) fail("SidewalkWidth", "must be 0 or more");
  if (Unset(CurbHeight)) missing("CurbHeight");
  if (CurbHeight < 0) fail("CurbHeight", "must be 0 or more");
  if (Unset(LotWidth)) missing("LotWidth");
  if (LotWidth <= 0) fail("LotWidth", "must be more than 0");
  if (Unset(PropSpacing)) missing("PropSpacing");
  if (PropSpacing <= 0) fail("PropSpacing", "must be more than 0");
  for (size_t i = 0; i < Landmarks.size(); ++i) {
    area("Landmarks[" + std::to_string(i) + "]", Landmarks[i]);
    if (Unset(Landmarks[i].Height)) missing(At("Landmarks", i, "Height"));
    if (Landmarks[i].Height < 0) fail(At("Landmarks", i, "Height"), "must be 0 or more");
  }
  // Names must differ among places, whatever their kind or group; street and landmark names are
  // not compared with them.
  std::map<std::string, size_t> names;
  for (size_t i = 0; i < Places.size(); ++i) {
    const PlaceSpec& p = Places[i];
    if (p.Name.empty()) missing(At("Places", i, "Name"));
    if (p.Kind.empty()) missing(At("Places", i, "Kind"));
    if (Unset(p.Position)) missing(At("Places", i, "Position"));
    if (p.Clear < 0) fail(At("Places", i, "Clear"), "must be 0 or more");
    // Just x and z are tested; the height may be anything that is set.
    if (!OnGrid(engine::Vector2(p.Position.x, p.Position.z))) fail(At("Places", i, "Position"), "the place is off the grid");
    if (!names.emplace(p.Name, i).second) fail(At("Places", i, "Name"), "\"" + p.Name + "\" names another place already");
  }
  // Empties the key so that a later message from the same context does not carry an old one.
  c.field.clear();
}

// Gives a reference, so callers have no null to test for; Load has to yield an asset for kFile.
const CityDescription& CityDescription::Shipped() {
  return *engine::reflect::Assets::Load<CityDescription>(kFile);
}

std::unique_ptr<CityDescription> CityDescription::FromJson(const engine::Json& j, const std::string& file) {
  engine::reflect::ReadContext c;
  c.file = file;
  std::unique_ptr<engine::reflect::DataAsset> a = engine::reflect::Assets::Read(j, typeid(CityDescription), c);
  // Read was asked for this very type, which makes the downcast valid. release hands the object to
  // the new pointer, so it has one owner throughout.
  return std::unique_ptr<CityDescription>(static_cast<CityDescription*>(a.release()));
}

}  // namespace city
