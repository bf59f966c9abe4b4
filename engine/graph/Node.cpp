/*
 * Gives a node its ports and finds them again by name. Declared and instance ports go through the
 * same Add, which holds the rules on names and count, and the instance flag decides which ones are
 * saved and may be removed. Port specs read from a file wait in pendingPorts_ until OnAfterRead
 * adds them. Links belong to the graph, so removing a linked port goes through Graph::Disconnect.
 */
#include "engine/graph/Node.h"

#include <algorithm>
#include <stdexcept>

#include "engine/graph/Graph.h"

namespace engine::graph {

bool Port::IsConnectedTo(const Port& other) const {
  // Ports are compared by address, so an equally named port of another node does not match.
  return std::find(connections_.begin(), connections_.end(), &other) != connections_.end();
}

std::string Port::Describe() const { return (node_ ? node_->name : std::string("?")) + "." + name_; }

void PortSpec::Reflect(reflect::FieldList<PortSpec>& f) {
  f.Field("name", &PortSpec::name).Field("type", &PortSpec::type).Field("direction", &PortSpec::direction);
}

std::string Node::typeName() const {
  const reflect::AssetTypeInfo* info = reflect::Assets::Of(this);
  return info ? info->name : std::string("node");
}

Port* Node::GetPort(std::string_view portName) const {
  for (const auto& p : ports_)
    if (p->name() == portName) return p.get();
  return nullptr;
}

Port* Node::GetInputPort(std::string_view portName) const {
  // Inputs and outputs share one set of names, so a name that belongs to an output gives null
  // here.
  Port* p = GetPort(portName);
  return p && p->isInput() ? p : nullptr;
}

Port* Node::GetOutputPort(std::string_view portName) const {
  Port* p = GetPort(portName);
  return p && p->isOutput() ? p : nullptr;
}

// The checks come first, so a refused port leaves the node unchanged. Ports are held by unique_ptr
// because links and callers keep Port pointers, which must stay valid when the vector grows.
Port* Node::Add(std::string type, std::string portName, PortDirection direction, bool instance) {
  if (portName.empty()) throw std::invalid_argument("node \"" + name + "\": a port needs a name");
  if (HasPort(portName)) throw std::invalid_argument("node \"" + name + "\" already has a port \"" + portName + "\"");
  if (static_cast<int>(ports_.size()) >= kMaxPortsPerNode)
    throw std::invalid_argument("node \"" + name + "\" has " + std::to_string(kMaxPortsPerNode) +
                                " ports, the most a node may have");
  ports_.push_back(std::make_unique<Port>(this, std::move(portName), std::move(type), direction, instance));
  return ports_.back().get();
}

Port* Node::AddInput(std::string type, std::string portName) {
  return Add(std::move(type), std::move(portName), PortDirection::Input, false);
}
Port* Node::AddOutput(std::string type, std::string portName) {
  return Add(std::move(type), std::move(portName), PortDirection::Output, false);
}
Port* Node::AddInstanceInput(std::string type, std::string portName) {
  return Add(std::move(type), std::move(portName), PortDirection::Input, true);
}
Port* Node::AddInstanceOutput(std::string type, std::string portName) {
  return Add(std::move(type), std::move(portName), PortDirection::Output, true);
}

bool Node::RemoveInstancePort(std::string_view portName) {
  auto it = std::find_if(ports_.begin(), ports_.end(),
                         [&](const auto& p) { return p->isInstance() && p->name() == portName; });
  if (it == ports_.end()) return false;
  Port& port = **it;
  // Undone from the far ends, last first, so each hook sees the links that remain.
  while (port.IsConnected()) {
    Port* other = port.connections().back();
    // Graph::RemoveNode undoes a node's links before it clears graph_. Without a graph nothing
    // here could shorten the list, so the break keeps the loop from running forever.
    if (graph_)
      graph_->Disconnect(port, *other);
    else
      break;
  }
  // Searched again by address, since the hooks run by Disconnect may have added or removed ports
  // and made the first iterator invalid.
  ports_.erase(std::find_if(ports_.begin(), ports_.end(), [&](const auto& p) { return p.get() == &port; }));
  return true;
}

Node* Node::GetValue(const Port& port) const {
  const Port* other = port.Connection();
  return other ? other->node() : nullptr;
}

void Node::OnCreateConnection(Port&, Port&) {}
void Node::OnRemoveConnection(Port&) {}
void Node::OnAfterLoad(reflect::ReadContext&) {}
void Node::OnBeforeSave() {}

std::vector<PortSpec> Node::InstancePortSpecs() const {
  std::vector<PortSpec> out;
  for (const auto& p : ports_)
    if (p->isInstance()) out.push_back(PortSpec{p->name(), p->type(), p->direction()});
  return out;
}

void Node::OnAfterRead(reflect::ReadContext& c) {
  std::vector<PortSpec> specs = std::move(pendingPorts_);
  pendingPorts_.clear();
  const std::string field = c.field;
  for (size_t i = 0; i < specs.size(); ++i) {
    // The path counts from the node's own, as in "nodes[0].ports[1]".
    c.field = (field.empty() ? "" : field + ".") + "ports[" + std::to_string(i) + "]";
    // Add knows nothing of files, so its exception is turned into a failure of the read that
    // carries the field path.
    try {
      Add(specs[i].type, specs[i].name, specs[i].direction, true);
    } catch (const std::invalid_argument& e) {
      c.Fail(e.what());
    }
  }
  c.field = field;
}

}  // namespace engine::graph

ENGINE_ENUM(engine::graph::PortDirection, {"input", engine::graph::PortDirection::Input},
            {"output", engine::graph::PortDirection::Output});

ENGINE_ASSET_AS(engine::graph::Node, engine::reflect::DataAsset, "Node") {
  using engine::graph::Node;
  using engine::graph::PortSpec;
  t.Field("name", &Node::name);
  t.Property<std::vector<PortSpec>>(
      "ports", [](const Node& n) { return n.InstancePortSpecs(); },
      [](Node& n, const std::vector<PortSpec>& specs) {
        // Only stored here; a bad port is reported from OnAfterRead with its index.
        n.SetPendingPorts(specs);
      });
}
