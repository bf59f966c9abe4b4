#pragma once
// Node graphs: nodes by name, typed ports, links from outputs to inputs. A
// graph is a shared data asset, read once from its file through the registry
// and shared by every field that names it ({ "$asset": "ai/Guard.json" }); what
// changes per user of a graph lives with that user, never in the graph.
//
//   { "type": "Graph",
//     "nodes": [ { "type": "State", "name": "Idle", "ports": [ { "name": "seen", "type": "State" } ] },
//                { "type": "State", "name": "Chase" } ],
//     "links": [ { "from": "Idle", "output": "seen", "to": "Chase", "input": "Enter" } ] }
//
// A graph type of the game derives from Graph and declares its own fields
// beside "nodes" and "links"; a field that names a node holds its name
// (NodeRef) and is resolved in the graph's after-load hook.
//
// Errors in a file (an unknown node type, a name twice, a link to a missing
// node or port, a link between ports whose types do not fit, too many of
// anything) are DataErrors naming the file and the field.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graph/Node.h"

namespace engine::graph {

inline constexpr int kMaxNodes = 4096;
inline constexpr int kMaxLinks = 16384;

// A link as the graph file writes it.
struct LinkSpec {
  std::string from, output, to, input;
  static void Reflect(reflect::FieldList<LinkSpec>& f);
};

// The nodes of a graph, in order.
struct NodeList {
  std::vector<std::shared_ptr<Node>> items;
};

// A field naming a node of the same graph: its name in the file, the node once
// resolved.
template <class T>
struct NodeRef {
  std::string name;
  T* node = nullptr;
  T* get() const { return node; }
  explicit operator bool() const { return node != nullptr; }
};

class Graph : public reflect::DataAsset {
 public:
  const std::vector<std::shared_ptr<Node>>& nodes() const { return nodes_.items; }
  Node* FindNode(std::string_view name) const;
  template <class T>
  T* FindNode(std::string_view name) const {
    return dynamic_cast<T*>(FindNode(name));
  }

  // A new node of a registered node type under a name not yet taken; anything
  // else is an std::invalid_argument.
  Node* AddNode(std::string_view typeName, std::string name);
  template <class T>
  T* AddNode(std::string name) {
    return static_cast<T*>(AddNode(TypeNameOf(typeid(T)), std::move(name)));
  }
  // Unlinks the node (the connection hooks run) and drops it; false when it is not in this graph.
  bool RemoveNode(Node* node);

  // Why the output cannot be linked to the input, or empty when it can.
  std::string CanConnect(const Port& output, const Port& input) const;
  // Links an output to an input of this graph's nodes; when CanConnect gives a
  // reason, an std::invalid_argument with it. The connection hooks run.
  void Connect(Port& output, Port& input);
  // Undoes the link between two ports (either order); false when there was none.
  bool Disconnect(Port& a, Port& b);
  int LinkCount() const;

  // A node field's name resolved to a node of this graph; a missing node or one
  // of another type fails through the context. An empty name is no node.
  template <class T>
  void Resolve(NodeRef<T>& ref, reflect::ReadContext& c) const {
    ref.node = nullptr;
    if (ref.name.empty()) return;
    Node* n = FindNode(ref.name);
    if (!n) c.Fail("no node named \"" + ref.name + "\" in the graph");
    ref.node = dynamic_cast<T*>(n);
    if (!ref.node) c.Fail("node \"" + ref.name + "\" is a " + n->typeName() + ", not a " + TypeNameOf(typeid(T)));
  }

  // The graph's text as its file holds it, after the before-save hooks.
  Json Save();

  virtual void OnAfterLoad(reflect::ReadContext& c);
  virtual void OnBeforeSave();

  // The links as the file writes them: outputs in node and port order, each
  // port's links in the order they were made.
  std::vector<LinkSpec> LinkSpecs() const;
  void SetPendingLinks(std::vector<LinkSpec> links) { pendingLinks_ = std::move(links); }
  // The reader's: the nodes as read, before their links are made.
  const NodeList& nodeList() const { return nodes_; }
  void ReadNodes(NodeList nodes) { nodes_ = std::move(nodes); }

 protected:
  void OnAfterRead(reflect::ReadContext& c) override;

 private:
  static std::string TypeNameOf(std::type_index type);
  void Link(Port& output, Port& input);
  void Unlink(Port& a, Port& b);

  NodeList nodes_;
  std::vector<LinkSpec> pendingLinks_;
};

}  // namespace engine::graph

namespace engine::reflect {

// A node list reads its nodes in place: each names its registered node type.
template <>
struct Codec<graph::NodeList> {
  static void Read(const Json& j, graph::NodeList& v, ReadContext& c);
  static Json Write(const graph::NodeList& v, const WriteContext& w);
};

template <class T>
struct Codec<graph::NodeRef<T>> {
  static void Read(const Json& j, graph::NodeRef<T>& v, ReadContext& c) {
    v.node = nullptr;
    if (j.is_null()) {
      v.name.clear();
      return;
    }
    if (!j.is_string()) c.Fail("expected a node's name or null");
    v.name = j.get<std::string>();
  }
  static Json Write(const graph::NodeRef<T>& v, const WriteContext&) {
    if (v.node) return v.node->name;
    return v.name.empty() ? Json(nullptr) : Json(v.name);
  }
};

}  // namespace engine::reflect
