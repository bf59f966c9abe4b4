#pragma once
// The hand-written description of the city (data/city/City.json), read as a
// data asset of type "CityDescription":
//
//   { "type": "CityDescription", "Seed": 1207,
//     "Center": [250, 0, -250], "SectorLineCount": 10, "SectorSize": 100,
//     "Land": { "Min": [-200, -700], "Max": [700, 170] },          // x, z; the rest of the grid is sea
//     "SeaLevel": -0.3, "SeabedDepth": -8,
//     "PortBasins": [ { "Name": "Port Basin", "Min": [x, z], "Max": [x, z], "Depth": -6.6 } ],
//     "Beaches": [ { "Name": "North Beach", "Min": [x, z], "Max": [x, z] } ],
//     "HandMade": [ { "Name": "Old Block", "Min": [-60, -60], "Max": [60, 60] } ],
//     "Districts": [ { "Name": "Chinatown", "Sectors": [56, 57], "MinHeight": 8, "MaxHeight": 24 } ],
//     "Streets": [ { "Name": "Main Street", "From": [0, -690], "To": [0, 160], "Lanes": 4,
//                    "LaneWidth": 2.9, "SpacerLineWidth": 0.4, "SpeedLimit": 50 } ],
//     "SidewalkWidth": 4, "CurbHeight": 0.15, "LotWidth": 24, "PropSpacing": 22,
//     "Landmarks": [ { "Name": "Bay Tower", "Min": [x, z], "Max": [x, z], "Height": 50.2,
//                      "Solid": true } ],
//     "Places": [ { "Name": "HospitalRessurectPoint", "Kind": "Respawn", "Group": "",
//                   "Position": [x, y, z], "Yaw": 0, "Clear": 12 } ],
//     "Looks": [ { "Name": "Road", "Color": [0.2, 0.2, 0.22] } ] }
//
// Points in the plane are [x, z]. Every key shown is required except
// "Group", "Yaw", "Clear", "Solid", "Looks" and a district's heights. A street runs
// along x or along z. A place with "Clear" keeps lots and props that far away,
// and when it stands above the ground (y > 0.5) gets a walkable pad under it.
// Errors name the file and the key: a missing key, a negative size, a street
// or place off the grid, a sector in two districts.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/reflect/Assets.h"

namespace city {

// What a required key holds until the data gives it.
inline constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
inline constexpr int kUnsetCount = std::numeric_limits<int>::min();

struct Area {
  std::string Name;
  engine::Vector2 Min{kUnset, kUnset};  // x, z
  engine::Vector2 Max{kUnset, kUnset};
  float Depth = kUnset;  // port basins: the bed's height
  float Height = kUnset;  // landmarks: the roof's height
  bool Solid = true;  // landmarks: a block of a building, or an open yard with walls
  static void Reflect(engine::reflect::FieldList<Area>& l);
};

struct District {
  std::string Name;
  std::vector<int> Sectors;
  float MinHeight = 6;
  float MaxHeight = 30;
  static void Reflect(engine::reflect::FieldList<District>& l);
};

struct Street {
  std::string Name;
  engine::Vector2 From{kUnset, kUnset};  // x, z
  engine::Vector2 To{kUnset, kUnset};
  int Lanes = kUnsetCount;  // both directions together
  float LaneWidth = kUnset;
  float SpacerLineWidth = kUnset;  // the line between the two directions
  float SpeedLimit = kUnset;  // km/h
  static void Reflect(engine::reflect::FieldList<Street>& l);
};

struct PlaceSpec {
  std::string Name;
  std::string Kind;
  std::string Group;
  engine::Vector3 Position{kUnset, kUnset, kUnset};
  float Yaw = 0;
  float Clear = 0;
  static void Reflect(engine::reflect::FieldList<PlaceSpec>& l);
};

// The colour of one kind of piece in the built scene ("Ground", "Road", ...,
// and the props' kinds "Bench", "Bin", "Hydrant", "Crate").
struct Look {
  std::string Name;
  engine::Color Color{0.7f, 0.7f, 0.7f, 1};
  static void Reflect(engine::reflect::FieldList<Look>& l);
};

class CityDescription : public engine::reflect::DataAsset {
 public:
  static constexpr const char* kFile = "city/City.json";

  // Fields, in data order; a required key left out keeps a value that no
  // description may hold and is reported once everything is read.
  long long Seed = -1;  // 0 or more
  engine::Vector3 Center{kUnset, kUnset, kUnset};
  int SectorLineCount = kUnsetCount;
  float SectorSize = kUnset;
  Area Land;
  float SeaLevel = kUnset;
  float SeabedDepth = kUnset;
  std::vector<Area> PortBasins;
  std::vector<Area> Beaches;
  std::vector<Area> HandMade;
  std::vector<District> Districts;
  std::vector<Street> Streets;
  float SidewalkWidth = kUnset;
  float CurbHeight = kUnset;
  float LotWidth = kUnset;
  float PropSpacing = kUnset;
  std::vector<Area> Landmarks;
  std::vector<PlaceSpec> Places;
  std::vector<Look> Looks;  // optional: a kind without one is light grey

  const Look* FindLook(const std::string& name) const;

  // The grid's corners in the plane.
  engine::Vector2 StartPoint() const;
  engine::Vector2 EndPoint() const;
  bool OnGrid(engine::Vector2 p) const;
  // Sector of a point in the plane, -1 off the grid (same rule as the sector manager).
  int SectorOf(engine::Vector2 p) const;

  // The shipped description (read once through the asset store), or one from
  // JSON text made in code; both throw a DataError naming the file and key.
  static const CityDescription& Shipped();
  static std::unique_ptr<CityDescription> FromJson(const engine::Json& j, const std::string& file = kFile);

 protected:
  void OnAfterRead(engine::reflect::ReadContext& c) override;
};

}  // namespace city
