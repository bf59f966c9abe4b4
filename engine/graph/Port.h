#pragma once
// One end of a node graph's links: a named, typed input or output of a node.
// A port's type is a name both ends agree on (usually a registered asset type,
// such as the node type the link leads to); an output fits an input of the same
// type or of a registered asset type it derives from.
//
// A port keeps its links in the order they were made, and what it reads is
// what its first link gives: the value of a port is set at its first connection.
#include <string>
#include <string_view>
#include <vector>

namespace engine::graph {

class Node;
class Graph;

enum class PortDirection { Input, Output };

class Port {
 public:
  Port(Node* node, std::string name, std::string type, PortDirection direction, bool instance)
      : node_(node), name_(std::move(name)), type_(std::move(type)), direction_(direction), instance_(instance) {}
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  Node* node() const { return node_; }
  const std::string& name() const { return name_; }
  const std::string& type() const { return type_; }
  PortDirection direction() const { return direction_; }
  bool isInput() const { return direction_ == PortDirection::Input; }
  bool isOutput() const { return direction_ == PortDirection::Output; }
  // Added to this one node (saved with it), not declared by its type.
  bool isInstance() const { return instance_; }

  const std::vector<Port*>& connections() const { return connections_; }
  int ConnectionCount() const { return static_cast<int>(connections_.size()); }
  bool IsConnected() const { return !connections_.empty(); }
  bool IsConnectedTo(const Port& other) const;
  // The port at the other end of the first link; null when unlinked.
  Port* Connection() const { return connections_.empty() ? nullptr : connections_.front(); }
  // "Node.port", for messages.
  std::string Describe() const;

 private:
  friend class Graph;
  Node* node_;
  std::string name_;
  std::string type_;
  PortDirection direction_;
  bool instance_;
  std::vector<Port*> connections_;
};

}  // namespace engine::graph
