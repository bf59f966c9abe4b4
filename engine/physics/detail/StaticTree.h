#pragma once
// The broadphase's tree of fixed objects, kept in shape as colliders come and go.
//
// Bullet moves an object that has kept still into that tree a step or two after
// it came, by a greedy descent that builds lopsided trees when a city streams in
// block by block, and then re-inserts a hundredth of the tree every step for a
// while to repair it. Here a static collider goes into the tree at once, where
// the surface-area cost of the tree grows least, and the nodes on its way up
// are turned where that makes the tree cheaper: the tree stays about as good as
// one built from the top, insertion costs a walk down and up, and no step ever
// rebuilds it.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace engine::physics::detail {

// Moves the entry of an object into the fixed tree (it stays there until the
// object's bounds are set again, which Bullet answers by taking it back into
// the tree of moving ones).
void SettleInFixedTree(btDbvtBroadphase& broadphase, btBroadphaseProxy* proxy);
// Stops Bullet's own repair passes over the fixed tree (call after each step).
void KeepFixedTreeAsItIs(btDbvtBroadphase& broadphase);

// What a lookup in the tree costs: the surface area of its inner nodes over the
// root's, the expected number of nodes a random query visits. And its depth.
double TreeCost(const btDbvt& tree);
int TreeDepth(const btDbvt& tree);

}  // namespace engine::physics::detail
