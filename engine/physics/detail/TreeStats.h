#pragma once
// How good the current world's tree of fixed objects is, for tests and benchmarks.

namespace engine::physics::detail {

struct FixedTreeStats {
  int leaves = 0;
  int depth = 0;
  // The expected number of inner nodes a query visits (their surface area over the root's).
  double cost = 0;
  // The same for a tree built from the top over the same leaves.
  double topDownCost = 0;
};

// Zeros without a physics world.
FixedTreeStats CurrentFixedTreeStats();

}  // namespace engine::physics::detail
