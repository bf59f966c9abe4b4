#pragma once
// A node of a node graph: a registered data asset with a name unique in its
// graph, its declared fields, and ports. A node type declares its own ports
// in its constructor (AddInput, AddOutput); a node may also carry ports of its
// own (instance ports), which are saved with it:
//
//   class State : public engine::graph::Node {
//    public:
//     State() { AddInput("State", "Enter"); }
//     std::vector<std::string> Exits;
//   };
//   ENGINE_ASSET(State, engine::graph::Node) { t.Field("Exits", &State::Exits); }
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graph/Port.h"
#include "engine/reflect/Assets.h"

namespace engine::graph {

// Ports one node may have, declared and of its own.
inline constexpr int kMaxPortsPerNode = 256;

// An instance port as the graph file writes it.
struct PortSpec {
  std::string name;
  std::string type;
  PortDirection direction = PortDirection::Output;
  static void Reflect(reflect::FieldList<PortSpec>& f);
};

class Node : public reflect::DataAsset {
 public:
  std::string name;

  // The graph that holds it; null before it is added to one.
  Graph* graph() const { return graph_; }
  // The registered type name.
  std::string typeName() const;

  const std::vector<std::unique_ptr<Port>>& ports() const { return ports_; }
  Port* GetPort(std::string_view portName) const;
  Port* GetInputPort(std::string_view portName) const;
  Port* GetOutputPort(std::string_view portName) const;
  bool HasPort(std::string_view portName) const { return GetPort(portName) != nullptr; }

  // Ports of this node's own. A name the node already has, an empty name or
  // one port too many is an std::invalid_argument.
  Port* AddInstanceInput(std::string type, std::string portName);
  Port* AddInstanceOutput(std::string type, std::string portName);
  // Unlinks the port (the connection hooks run) and removes it; false when the
  // node has no instance port of that name (a declared port stays).
  bool RemoveInstancePort(std::string_view portName);

  // What a port gives its reader: by default the node at the other end of the
  // port's first link, null when unlinked.
  virtual Node* GetValue(const Port& port) const;

  // Hooks. A link made or undone in code (Graph::Connect and Disconnect) calls
  // the two nodes' connection hooks with the output first; a loaded graph makes
  // its links without them. After a load, once every link is in place, each
  // node's after-load hook runs in graph order, then the graph's; a save runs
  // the graph's before-save hook, then each node's, before anything is written.
  virtual void OnCreateConnection(Port& output, Port& input);
  virtual void OnRemoveConnection(Port& port);
  virtual void OnAfterLoad(reflect::ReadContext& c);
  virtual void OnBeforeSave();

  // The instance ports, as written to the graph's file.
  std::vector<PortSpec> InstancePortSpecs() const;
  void SetPendingPorts(std::vector<PortSpec> specs) { pendingPorts_ = std::move(specs); }

 protected:
  // Declared ports, added by the node type's constructor.
  Port* AddInput(std::string type, std::string portName);
  Port* AddOutput(std::string type, std::string portName);
  void OnAfterRead(reflect::ReadContext& c) override;

 private:
  friend class Graph;
  Port* Add(std::string type, std::string portName, PortDirection direction, bool instance);

  Graph* graph_ = nullptr;
  std::vector<std::unique_ptr<Port>> ports_;
  std::vector<PortSpec> pendingPorts_;
};

}  // namespace engine::graph
