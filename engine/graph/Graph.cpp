/*
 * Keeps a graph's nodes by name and the links between their ports, whether built by calls or read
 * from a file. A link is held twice, as a pointer in each of its two ports, and Link and Unlink
 * change both sides together. Reading has two stages: the node list codec builds the nodes while
 * the links wait as names, then OnAfterRead turns those names into port pointers. Saving goes the
 * other way and derives the link names from the ports. Edits in code and loading share the rules
 * of CanConnect, but loading runs no connection hooks.
 */
#include "engine/graph/Graph.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace engine::graph {

void LinkSpec::Reflect(reflect::FieldList<LinkSpec>& f) {
  f.Field("from", &LinkSpec::from).Field("output", &LinkSpec::output).Field("to", &LinkSpec::to);
  f.Field("input", &LinkSpec::input);
}

std::string Graph::TypeNameOf(std::type_index type) {
  const reflect::AssetTypeInfo* info = reflect::Assets::Find(type);
  return info ? info->name : std::string(type.name());
}

// A scan that compares the names as they are now, so a renamed node is found under its new name
// with no index to update.
Node* Graph::FindNode(std::string_view name) const {
  for (const auto& n : nodes_.items)
    if (n->name == name) return n.get();
  return nullptr;
}

Node* Graph::AddNode(std::string_view typeName, std::string name) {
  const reflect::AssetTypeInfo* info = reflect::Assets::Find(typeName);
  // The IsA test is what makes the static_cast below valid. These checks come before the node is
  // created, so a refusal leaves the graph as it was.
  if (!info || !info->IsA(typeid(Node)) || !info->create)
    throw std::invalid_argument("\"" + std::string(typeName) + "\" is not a node type");
  if (name.empty()) throw std::invalid_argument("a node needs a name");
  if (FindNode(name)) throw std::invalid_argument("the graph already has a node \"" + name + "\"");
  if (static_cast<int>(nodes_.items.size()) >= kMaxNodes)
    throw std::invalid_argument("the graph has " + std::to_string(kMaxNodes) + " nodes, the most it may have");
  std::shared_ptr<Node> node(static_cast<Node*>(info->create().release()));
  node->name = std::move(name);
  // CanConnect refuses ports whose node does not point back to this graph, so the node can be
  // linked from here on.
  node->graph_ = this;
  nodes_.items.push_back(node);
  return node.get();
}

bool Graph::RemoveNode(Node* node) {
  // Compares addresses without reading through the argument, so null or a node of another graph
  // just gives false.
  auto it = std::find_if(nodes_.items.begin(), nodes_.items.end(), [&](const auto& n) { return n.get() == node; });
  if (it == nodes_.items.end()) return false;
  // Done while the node is still in the graph, since the far ports hold raw pointers to this
  // node's ports. Disconnect shortens the list, so the loop takes its last entry afresh each time.
  for (const auto& p : node->ports_)
    while (p->IsConnected()) Disconnect(*p, *p->connections().back());
  node->graph_ = nullptr;
  nodes_.items.erase(it);
  return true;
}

namespace {
// Equal names fit even when neither is registered. Otherwise the output's type must derive from
// the input's: a "State" output fits a "Node" input when State derives from Node, but not the
// reverse.
bool TypesFit(const std::string& output, const std::string& input) {
  if (output == input) return true;
  const reflect::AssetTypeInfo* from = reflect::Assets::Find(output);
  const reflect::AssetTypeInfo* to = reflect::Assets::Find(input);
  return from && to && from->IsA(to->type);
}
}  // namespace

std::string Graph::CanConnect(const Port& output, const Port& input) const {
  if (!output.isOutput()) return output.Describe() + " is an input, not an output";
  if (!input.isInput()) return input.Describe() + " is an output, not an input";
  if (!output.node() || output.node()->graph_ != this || !input.node() || input.node()->graph_ != this)
    return "the ports are not both of this graph's nodes";
  if (!TypesFit(output.type(), input.type()))
    return "output " + output.Describe() + " gives a " + output.type() + ", input " + input.Describe() + " takes a " +
           input.type();
  if (output.IsConnectedTo(input)) return output.Describe() + " is already linked to " + input.Describe();
  // LinkCount walks the ports of the whole graph, so this test comes after the cheaper ones. With
  // kMaxLinks links already made, the next is refused.
  if (LinkCount() >= kMaxLinks) return "the graph has " + std::to_string(kMaxLinks) + " links, the most it may have";
  return {};
}

int Graph::LinkCount() const {
  int n = 0;
  for (const auto& node : nodes_.items)
    for (const auto& p : node->ports())
      if (p->isOutput()) n += p->ConnectionCount();
  return n;
}

void Graph::Link(Port& output, Port& input) {
  output.connections_.push_back(&input);
  input.connections_.push_back(&output);
}

void Graph::Unlink(Port& a, Port& b) {
  // The remaining links keep their order, which matters because a port's first link gives its
  // value.
  std::erase(a.connections_, &b);
  std::erase(b.connections_, &a);
}

void Graph::Connect(Port& output, Port& input) {
  if (std::string why = CanConnect(output, input); !why.empty()) throw std::invalid_argument(why);
  Link(output, input);
  // Both hooks run with the link already in place on both sides. A link between two ports of one
  // node calls that node twice.
  output.node()->OnCreateConnection(output, input);
  input.node()->OnCreateConnection(output, input);
}

bool Graph::Disconnect(Port& a, Port& b) {
  if (!a.IsConnectedTo(b)) return false;
  Unlink(a, b);
  // The ports may come in either order, as they do from RemoveNode, so they are sorted out here to
  // let the output's node hear first. Each hook gets its own node's port, already unlinked.
  Port& output = a.isOutput() ? a : b;
  Port& input = a.isOutput() ? b : a;
  output.node()->OnRemoveConnection(output);
  input.node()->OnRemoveConnection(input);
  return true;
}

std::vector<LinkSpec> Graph::LinkSpecs() const {
  std::vector<LinkSpec> out;
  for (const auto& node : nodes_.items)
    for (const auto& p : node->ports())
      if (p->isOutput())
        for (const Port* in : p->connections()) out.push_back(LinkSpec{node->name, p->name(), in->node()->name, in->name()});
  return out;
}

void Graph::OnAfterLoad(reflect::ReadContext&) {}
void Graph::OnBeforeSave() {}

void Graph::OnAfterRead(reflect::ReadContext& c) {
  // Taken out of the member first, so no names stay pending after the read, even when it fails.
  std::vector<LinkSpec> links = std::move(pendingLinks_);
  pendingLinks_.clear();
  const std::string field = c.field;
  // Builds the path that errors report: "links[3]" at the top of a file, or "guard.links[3]" when
  // the graph was read under the field "guard".
  auto at = [&](const std::string& f) { c.field = field.empty() ? f : field + "." + f; };

  std::unordered_set<std::string_view> names;
  for (size_t i = 0; i < nodes_.items.size(); ++i) {
    Node& n = *nodes_.items[i];
    at("nodes[" + std::to_string(i) + "].name");
    if (n.name.empty()) c.Fail("a node needs a name");
    if (!names.insert(n.name).second) c.Fail("a second node named \"" + n.name + "\"");
    // Must be set before the links are made, because CanConnect checks it.
    n.graph_ = this;
  }

  if (links.size() > static_cast<size_t>(kMaxLinks))
    c.Fail(std::to_string(links.size()) + " links, more than the " + std::to_string(kMaxLinks) + " a graph may have");
  for (size_t i = 0; i < links.size(); ++i) {
    const LinkSpec& l = links[i];
    at("links[" + std::to_string(i) + "]");
    if (l.from.empty() || l.output.empty() || l.to.empty() || l.input.empty())
      c.Fail("a link names \"from\", \"output\", \"to\" and \"input\"");
    Node* from = FindNode(l.from);
    // The code counts on Fail not returning: the pointers looked up here are used without another
    // check.
    if (!from) c.Fail("no node named \"" + l.from + "\"");
    Node* to = FindNode(l.to);
    if (!to) c.Fail("no node named \"" + l.to + "\"");
    Port* output = from->GetPort(l.output);
    if (!output) c.Fail("node \"" + l.from + "\" (" + from->typeName() + ") has no port \"" + l.output + "\"");
    Port* input = to->GetPort(l.input);
    if (!input) c.Fail("node \"" + l.to + "\" (" + to->typeName() + ") has no port \"" + l.input + "\"");
    // Runs against the links made so far, so a link written twice in the file fails at its second
    // entry.
    if (std::string why = CanConnect(*output, *input); !why.empty()) c.Fail(why);
    Link(*output, *input);
  }

  // A loop of its own after the links, so a node's hook can follow links to nodes later in the
  // list.
  for (size_t i = 0; i < nodes_.items.size(); ++i) {
    at("nodes[" + std::to_string(i) + "]");
    nodes_.items[i]->OnAfterLoad(c);
  }
  // Restored first, so an error from the graph's own hook carries the graph's path and not the
  // last node's.
  c.field = field;
  OnAfterLoad(c);
}

Json Graph::Save() {
  // The hooks run before any field is written, so what they change is saved.
  OnBeforeSave();
  for (const auto& n : nodes_.items) n->OnBeforeSave();
  const reflect::AssetTypeInfo* info = reflect::Assets::Of(this);
  Json out = Json::object();
  out["type"] = info ? info->name : std::string("Graph");
  if (info) {
    const reflect::WriteContext w;
    for (const reflect::FieldInfo* f : info->AllFields()) out[f->name] = f->write(this, w);
  }
  return out;
}

}  // namespace engine::graph

namespace engine::reflect {

void Codec<graph::NodeList>::Read(const Json& j, graph::NodeList& v, ReadContext& c) {
  if (!j.is_array()) c.Fail("expected a list of nodes");
  if (j.size() > static_cast<size_t>(graph::kMaxNodes))
    c.Fail(std::to_string(j.size()) + " nodes, more than the " + std::to_string(graph::kMaxNodes) +
           " a graph may have");
  v.items.clear();
  const std::string field = c.field;
  for (size_t i = 0; i < j.size(); ++i) {
    c.field = field + "[" + std::to_string(i) + "]";
    const Json& n = j[i];
    if (!n.is_object()) c.Fail("a node is an object with its \"type\", \"name\" and fields");
    // A node points back to a single graph, so it cannot be shared between graphs as an asset
    // could.
    if (n.contains("$asset")) c.Fail("a node is written in its graph, not named as an asset of its own");
    auto type = n.find("type");
    if (type == n.end() || !type->is_string()) c.Fail("a node names its \"type\"");
    // Checked before the read, so the error names the unknown type and the cast below is sure to
    // get a Node.
    const AssetTypeInfo* info = Assets::Find(type->get<std::string>());
    if (!info || !info->IsA(typeid(graph::Node)))
      c.Fail("unknown node type \"" + type->get<std::string>() + "\"");
    std::unique_ptr<DataAsset> a = Assets::Read(n, typeid(graph::Node), c);
    v.items.emplace_back(static_cast<graph::Node*>(a.release()));
  }
  c.field = field;
}

Json Codec<graph::NodeList>::Write(const graph::NodeList& v, const WriteContext& w) {
  Json out = Json::array();
  for (const auto& n : v.items) out.push_back(Assets::Write(n.get(), w));
  return out;
}

}  // namespace engine::reflect

ENGINE_ASSET_AS(engine::graph::Graph, engine::reflect::DataAsset, "Graph") {
  using engine::graph::Graph;
  using engine::graph::LinkSpec;
  using engine::graph::NodeList;
  t.Property<NodeList>(
      "nodes", [](const Graph& g) { return g.nodeList(); }, [](Graph& g, const NodeList& n) { g.ReadNodes(n); });
  // Writing derives the specs from the ports, while reading only stores them. The links are
  // resolved in OnAfterRead, so "links" may stand before "nodes" in the file.
  t.Property<std::vector<LinkSpec>>(
      "links", [](const Graph& g) { return g.LinkSpecs(); },
      [](Graph& g, const std::vector<LinkSpec>& l) { g.SetPendingLinks(l); });
}
