#include "engine/physics/detail/StaticTree.h"

#include <algorithm>
#include <new>

namespace engine::physics::detail {
namespace {

btScalar Area(const btDbvtVolume& v) {
  const btVector3 e = v.Maxs() - v.Mins();
  return e.x() * e.y() + e.y() * e.z() + e.z() * e.x();
}

btDbvtVolume Union(const btDbvtVolume& a, const btDbvtVolume& b) {
  btDbvtVolume r;
  Merge(a, b, r);
  return r;
}

// Nodes come from Bullet's aligned allocator, as its own do, so that it frees
// them the same way; the tree's one spare node is taken first.
btDbvtNode* NewNode(btDbvt& tree) {
  btDbvtNode* n = tree.m_free;
  if (n)
    tree.m_free = nullptr;
  else
    n = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
  n->parent = nullptr;
  n->childs[0] = n->childs[1] = nullptr;
  return n;
}

void Refit(btDbvtNode* n) { Merge(n->childs[0]->volume, n->childs[1]->volume, n->volume); }

// Swaps a child of `a` with a grandchild under its other child where that makes
// the changed inner node smaller (the rotations of a dynamic bounding tree).
void Rotate(btDbvtNode* a) {
  btDbvtNode* b = a->childs[0];
  btDbvtNode* c = a->childs[1];
  btScalar best = 0;
  int choice = -1;  // 0, 1: b with a child of c; 2, 3: c with a child of b
  if (c->isinternal()) {
    const btScalar now = Area(c->volume);
    for (int k = 0; k < 2; ++k) {
      const btScalar gain = now - Area(Union(b->volume, c->childs[1 - k]->volume));
      if (gain > best) best = gain, choice = k;
    }
  }
  if (b->isinternal()) {
    const btScalar now = Area(b->volume);
    for (int k = 0; k < 2; ++k) {
      const btScalar gain = now - Area(Union(c->volume, b->childs[1 - k]->volume));
      if (gain > best) best = gain, choice = 2 + k;
    }
  }
  if (choice < 0) return;
  // The node that moves down (`low`) trades places with the grandchild `g` of `mid`.
  btDbvtNode* low = choice < 2 ? b : c;
  btDbvtNode* mid = choice < 2 ? c : b;
  const int lowSide = choice < 2 ? 0 : 1;
  const int g = choice & 1;
  btDbvtNode* up = mid->childs[g];
  a->childs[lowSide] = up;
  up->parent = a;
  mid->childs[g] = low;
  low->parent = mid;
  Refit(mid);
}

void InsertLeaf(btDbvt& tree, btDbvtNode* leaf) {
  ++tree.m_leaves;
  if (!tree.m_root) {
    tree.m_root = leaf;
    leaf->parent = nullptr;
    return;
  }
  // Down to the sibling where the tree's area grows least: a new parent here
  // costs the union's area twice over; going on costs what each level grows.
  const btDbvtVolume& v = leaf->volume;
  btDbvtNode* at = tree.m_root;
  while (at->isinternal()) {
    const btScalar combined = Area(Union(at->volume, v));
    const btScalar here = 2 * combined;
    const btScalar inherited = 2 * (combined - Area(at->volume));
    btScalar down[2];
    for (int k = 0; k < 2; ++k) {
      const btDbvtNode* c = at->childs[k];
      const btScalar grown = Area(Union(c->volume, v));
      down[k] = (c->isleaf() ? grown : grown - Area(c->volume)) + inherited;
    }
    if (here <= down[0] && here <= down[1]) break;
    at = at->childs[down[1] < down[0] ? 1 : 0];
  }
  btDbvtNode* parent = NewNode(tree);
  btDbvtNode* above = at->parent;
  parent->parent = above;
  parent->childs[0] = at;
  parent->childs[1] = leaf;
  at->parent = parent;
  leaf->parent = parent;
  Refit(parent);
  if (above)
    above->childs[above->childs[0] == at ? 0 : 1] = parent;
  else
    tree.m_root = parent;
  for (btDbvtNode* n = above; n; n = n->parent) {
    Refit(n);
    Rotate(n);
  }
}

template <class T> void Unlink(T* item, T*& list) {
  if (item->links[0])
    item->links[0]->links[1] = item->links[1];
  else
    list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

template <class T> void Link(T* item, T*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

double AreaBelow(const btDbvtNode* n) {
  if (!n || n->isleaf()) return 0;
  return Area(n->volume) + AreaBelow(n->childs[0]) + AreaBelow(n->childs[1]);
}

int DepthBelow(const btDbvtNode* n) {
  if (!n) return 0;
  if (n->isleaf()) return 1;
  return 1 + std::max(DepthBelow(n->childs[0]), DepthBelow(n->childs[1]));
}

}  // namespace

void SettleInFixedTree(btDbvtBroadphase& bp, btBroadphaseProxy* handle) {
  auto* proxy = static_cast<btDbvtProxy*>(handle);
  if (!proxy || proxy->stage == btDbvtBroadphase::STAGECOUNT) return;
  bp.m_sets[0].remove(proxy->leaf);
  Unlink(proxy, bp.m_stageRoots[proxy->stage]);
  Link(proxy, bp.m_stageRoots[btDbvtBroadphase::STAGECOUNT]);
  proxy->stage = btDbvtBroadphase::STAGECOUNT;
  btDbvt& fixed = bp.m_sets[1];
  btDbvtNode* leaf = NewNode(fixed);
  leaf->volume = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
  leaf->data = proxy;
  proxy->leaf = leaf;
  InsertLeaf(fixed, leaf);
}

void KeepFixedTreeAsItIs(btDbvtBroadphase& bp) { bp.m_fixedleft = 0; }

double TreeCost(const btDbvt& tree) {
  if (!tree.m_root || tree.m_root->isleaf()) return 0;
  const double root = Area(tree.m_root->volume);
  return root > 0 ? AreaBelow(tree.m_root) / root : 0;
}

int TreeDepth(const btDbvt& tree) { return DepthBelow(tree.m_root); }

}  // namespace engine::physics::detail
