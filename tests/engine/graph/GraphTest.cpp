/*
 * Checks node graphs kept as JSON assets: loading and sharing them, saving them back, linking
 * nodes in code, and refusing broken files. Small node and graph types are registered under names
 * that the JSON texts and the port types refer to. Their hooks append to one global list, and
 * tests compare that whole list, so both the calls and their order are pinned. The fixture empties
 * the list and the asset store before a test, since both outlive it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graph/Graph.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "tests/testing/DataFolder.h"

using namespace engine;
using graph::Graph;
using graph::Node;
using graph::Port;

namespace {

// Shared by the nodes of all graphs in the process. Tests also clear it halfway, so that the calls
// made by loading or linking do not mix with those under test.
std::vector<std::string> hooks;  // what the hooks saw, in order

// A state with an entry and a speed; its exits are ports of its own.
class State : public Node {
 public:
  // The port is made in the constructor, so it exists before a file's own ports are read. That is
  // why it comes first in ports(), and why a file that lists another "Enter" is refused.
  State() { AddInput("GraphTest.State", "Enter"); }
  int Speed = 0;
  // Both ends get this call with the same pair of ports, so the recorded text differs just in the
  // leading node name.
  void OnCreateConnection(Port& output, Port& input) override {
    hooks.push_back(name + " linked " + output.Describe() + " > " + input.Describe());
  }
  // Here a node is handed its own port, not the pair: for one undone link Idle reports toChase and
  // Chase reports Enter.
  void OnRemoveConnection(Port& port) override { hooks.push_back(name + " unlinked " + port.name()); }
  // Adds up the links on this node's ports, inputs and outputs alike. A link between two nodes is
  // therefore counted once at either end: the three links of kGuard show up as 3, 1 and 2.
  void OnAfterLoad(reflect::ReadContext&) override {
    int linked = 0;
    for (const auto& p : ports()) linked += p->ConnectionCount();
    hooks.push_back(name + " loaded with " + std::to_string(linked) + " links");
  }
  void OnBeforeSave() override { hooks.push_back(name + " saving"); }
};
// Inherits the Enter port, whose type stays GraphTest.State, so a plain State can still be linked
// into it.
class FastState : public State {};

// A node whose one declared output gives a decision, not a state.
class Decision : public Node {
 public:
  Decision() { AddOutput("GraphTest.Decision", "Out"); }
};

class Machine : public Graph {
 public:
  graph::NodeRef<State> StartState;
  // The file gives StartState as a node name, which can be turned into a node only after the nodes
  // exist, hence the work in this hook. A name that is missing from the graph, or that belongs to
  // a node of another type, ends in a DataError; a graph that names no start state loads all the
  // same.
  void OnAfterLoad(reflect::ReadContext& c) override {
    Resolve(StartState, c);
    hooks.push_back("graph loaded");
  }
  void OnBeforeSave() override { hooks.push_back("graph saving"); }
};

struct Npc : Behaviour {
  // A shared reference: components that name the same asset path hold the same Machine, not copies
  // of it.
  reflect::Shared<Machine> Brain;
};

}  // namespace

// The quoted names are what "type" in a file and the port types are matched against, so they must
// agree with the strings in the constructors above. The second argument names the base, through
// which fields and port compatibility carry over: FastState registers nothing itself, yet reads
// Speed and fits an input that takes a GraphTest.State.
ENGINE_ASSET_AS(State, engine::graph::Node, "GraphTest.State") { t.Field("Speed", &State::Speed); }
ENGINE_ASSET_AS(FastState, State, "GraphTest.FastState") {}
ENGINE_ASSET_AS(Decision, engine::graph::Node, "GraphTest.Decision") {}
ENGINE_ASSET_AS(Machine, engine::graph::Graph, "GraphTest.Machine") { t.Field("StartState", &Machine::StartState); }
ENGINE_REFLECT_AS(Npc, engine::Behaviour, "GraphTestNpc") { t.Field("Brain", &Npc::Brain); }

namespace {

// The order of entries matters to the tests. "seen" is linked to Chase before Search, so Chase is
// its value, and "heard" leaves out its direction to exercise the default. Search.Enter receives
// two links from different ports.
const char* kGuard = R"({ "type": "GraphTest.Machine", "StartState": "Idle",
  "nodes": [
    { "type": "GraphTest.State", "name": "Idle", "Speed": 1,
      "ports": [ { "name": "seen", "type": "GraphTest.State", "direction": "output" },
                 { "name": "heard", "type": "GraphTest.State" } ] },
    { "type": "GraphTest.FastState", "name": "Chase", "Speed": 5 },
    { "type": "GraphTest.State", "name": "Search" } ],
  "links": [ { "from": "Idle", "output": "seen", "to": "Chase", "input": "Enter" },
             { "from": "Idle", "output": "seen", "to": "Search", "input": "Enter" },
             { "from": "Idle", "output": "heard", "to": "Search", "input": "Enter" } ] })";

class Graphs : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks.clear();
    // Several tests write the same paths, and the store would otherwise hand back a graph loaded
    // by an earlier one.
    reflect::Assets::Clear();
  }
  // TearDown runs before the members are destroyed, so the graphs are released while the Runtime
  // is still alive.
  void TearDown() override { reflect::Assets::Clear(); }
  Runtime rt;
  testing_support::DataFolder data{"graph-test"};
};

TEST_F(Graphs, AFileIsReadOnceWithItsNodesPortsAndLinksAndSharedByEveryField) {
  data.Write("ai/Guard.json", kGuard);
  auto* a = rt.world().CreateObject("A");
  auto* b = rt.world().CreateObject("B");
  const Json field = Json::parse(R"({ "Brain": { "$asset": "ai/Guard.json" } })");
  reflect::ReadContext c;
  // The cast holds because "GraphTestNpc" is the name under which Npc is registered.
  auto* na = static_cast<Npc*>(reflect::Registry::Add(a, "GraphTestNpc", c));
  auto* nb = static_cast<Npc*>(reflect::Registry::Add(b, "GraphTestNpc", c));
  reflect::Registry::ReadFields(na, field, c);
  reflect::Registry::ReadFields(nb, field, c);
  ASSERT_TRUE(na->Brain);
  // Equal addresses are the proof that the second field did not read the file again into a graph
  // of its own.
  EXPECT_EQ(na->Brain.get(), nb->Brain.get());

  Machine& g = *na->Brain;
  ASSERT_EQ(g.nodes().size(), 3u);
  auto* idle = g.FindNode<State>("Idle");
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->graph(), &g);
  EXPECT_EQ(idle->Speed, 1);
  EXPECT_EQ(g.FindNode<State>("Chase")->Speed, 5);
  EXPECT_EQ(g.StartState.get(), idle);
  // The declared entry first, then the node's own ports in file order (an output unless told).
  ASSERT_EQ(idle->ports().size(), 3u);
  EXPECT_TRUE(idle->GetInputPort("Enter"));
  EXPECT_FALSE(idle->GetInputPort("seen"));
  EXPECT_TRUE(idle->GetOutputPort("heard") && idle->GetOutputPort("heard")->isInstance());

  // A port's value is what its first link gives.
  Port& seen = *idle->GetOutputPort("seen");
  EXPECT_EQ(seen.ConnectionCount(), 2);
  // The value is the node at the far end, not a port or a number. Two links leave "seen", and the
  // later one to Search does not affect the result.
  EXPECT_EQ(idle->GetValue(seen), g.FindNode("Chase"));
  EXPECT_EQ(g.FindNode("Search")->GetInputPort("Enter")->ConnectionCount(), 2);
  EXPECT_EQ(g.LinkCount(), 3);
  // Asked of an input, the same call looks the other way and gives the node that feeds it.
  EXPECT_EQ(g.FindNode("Chase")->GetValue(*g.FindNode("Chase")->GetPort("Enter")), idle);

  // Loading makes its links without the connection hooks; each node's after-load
  // hook sees them all, then the graph's.
  EXPECT_EQ(hooks, (std::vector<std::string>{"Idle loaded with 3 links", "Chase loaded with 1 links",
                                             "Search loaded with 2 links", "graph loaded"}));
}

TEST_F(Graphs, SavingRunsTheBeforeSaveHooksAndWritesWhatLoadingReadsBack) {
  data.Write("ai/Guard.json", kGuard);
  auto* g = reflect::Assets::Load<Machine>("ai/Guard.json");
  g->FindNode<State>("Search")->Speed = 2;
  hooks.clear();
  // The graph's hook runs before those of its nodes, the reverse of loading, where the graph comes
  // last. The nodes follow in file order.
  const Json saved = g->Save();
  EXPECT_EQ(hooks, (std::vector<std::string>{"graph saving", "Idle saving", "Chase saving", "Search saving"}));
  EXPECT_EQ(saved["type"], "GraphTest.Machine");
  EXPECT_EQ(saved["StartState"], "Idle");
  EXPECT_EQ(saved["links"], Json::parse(kGuard)["links"]);
  // The file left this direction out; saving spells the default out, so the saved text is fuller
  // than the one that was loaded.
  EXPECT_EQ(saved["nodes"][0]["ports"][1]["direction"], "output");
  // Nodes are asset types too, but inside a graph they are written in place, not as references to
  // other files.
  EXPECT_FALSE(saved["nodes"][1].contains("$asset"));

  // A new path makes the store read the saved text; loading the first path again would give back
  // the graph already in memory.
  data.Write("ai/Saved.json", saved.dump());
  auto* again = reflect::Assets::Load<Machine>("ai/Saved.json");
  EXPECT_EQ(again->Save(), saved);
  EXPECT_EQ(again->FindNode<State>("Search")->Speed, 2);
}

TEST_F(Graphs, LinksMadeInCodeCheckTheirTypesAndCallTheHooksOfBothEnds) {
  Machine g;
  auto* idle = g.AddNode<State>("Idle");
  auto* chase = g.AddNode<FastState>("Chase");
  auto* decide = g.AddNode<Decision>("Decide");
  // Three refusals: a node name already taken in this graph, a type name nobody registered, and a
  // port name the node already has. The last one holds across directions, as the existing Enter is
  // an input and the new port would be an output.
  EXPECT_THROW(g.AddNode<State>("Idle"), std::invalid_argument);
  EXPECT_THROW(g.AddNode("GraphTest.Nothing", "X"), std::invalid_argument);
  EXPECT_THROW(idle->AddInstanceOutput("GraphTest.State", "Enter"), std::invalid_argument);

  // A port that gives a derived node type fits an input of its base.
  Port* toChase = idle->AddInstanceOutput("GraphTest.FastState", "toChase");
  g.Connect(*toChase, *chase->GetPort("Enter"));
  // The node that owns the output hears of the link first, then the one that owns the input.
  EXPECT_EQ(hooks, (std::vector<std::string>{"Idle linked Idle.toChase > Chase.Enter",
                                             "Chase linked Idle.toChase > Chase.Enter"}));
  EXPECT_EQ(idle->GetValue(*toChase), chase);
  EXPECT_THROW(g.Connect(*toChase, *chase->GetPort("Enter")), std::invalid_argument) << "twice";

  // A decision does not enter a state, nor does an input feed one.
  EXPECT_NE(g.CanConnect(*decide->GetPort("Out"), *chase->GetPort("Enter")).find("takes a GraphTest.State"),
            std::string::npos);
  EXPECT_THROW(g.Connect(*chase->GetPort("Enter"), *idle->GetPort("Enter")), std::invalid_argument);
  Machine other;
  auto* stranger = other.AddNode<State>("Stranger");
  // The port types fit here, so what forbids the link is that the two nodes belong to different
  // graphs.
  EXPECT_THROW(g.Connect(*toChase, *stranger->GetPort("Enter")), std::invalid_argument);

  // Removing a port of its own undoes its links, with the hooks.
  hooks.clear();
  // Declared ports are refused with a false return, not an exception, and their links stay as they
  // are.
  EXPECT_FALSE(idle->RemoveInstancePort("Enter")) << "a declared port stays";
  EXPECT_TRUE(idle->RemoveInstancePort("toChase"));
  EXPECT_EQ(hooks, (std::vector<std::string>{"Idle unlinked toChase", "Chase unlinked Enter"}));
  EXPECT_FALSE(chase->GetPort("Enter")->IsConnected());
  // Asked by name, because toChase pointed to a port that has just been removed.
  EXPECT_FALSE(idle->HasPort("toChase"));

  // This time the node at the receiving end goes. The output that fed it survives on Chase and
  // must be left without a link, or it would lead to a removed node.
  Port* back = chase->AddInstanceOutput("GraphTest.State", "back");
  g.Connect(*back, *idle->GetPort("Enter"));
  EXPECT_TRUE(g.RemoveNode(idle));
  EXPECT_FALSE(back->IsConnected());
  EXPECT_EQ(g.FindNode("Idle"), nullptr);
  EXPECT_EQ(g.LinkCount(), 0);
}

struct BadGraph {
  const char* name;
  const char* text;
  // A part of the expected message. Many rows include the field path, so the reported position is
  // checked along with the reason.
  const char* says;
};

// Takes over the fixture's data folder and store clearing, so one row's file cannot be served to
// the next.
class BadGraphs : public Graphs, public ::testing::WithParamInterface<BadGraph> {};

TEST_P(BadGraphs, AreRefusedWithAnErrorNamingTheFileAndWhatIsWrong) {
  const BadGraph& b = GetParam();
  data.Write("ai/Bad.json", b.text);
  try {
    reflect::Assets::Load<Machine>("ai/Bad.json");
    FAIL() << "read without an error";
  } catch (const reflect::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("ai/Bad.json"), std::string::npos) << what;
    EXPECT_NE(what.find(b.says), std::string::npos) << what;
  }
  // Nothing of a broken file stays in the store.
  data.Write("ai/Bad.json", R"({ "type": "GraphTest.Machine", "nodes": [], "links": [] })");
  // The same path now holds a valid, empty graph. If the failed load had left an entry behind,
  // this call could meet it instead of reading the new text.
  EXPECT_NO_THROW(reflect::Assets::Load<Machine>("ai/Bad.json"));
}

// Expands to a string literal that the compiler joins with its neighbours. It holds just the
// "nodes" member, without outer braces or a trailing comma, so the texts around it must supply
// both. Node A has the input Enter and the output out; node D has the output Out.
#define NODES R"("nodes": [ { "type": "GraphTest.State", "name": "A", "ports": [ { "name": "out", "type": "GraphTest.State" } ] }, { "type": "GraphTest.Decision", "name": "D" } ])"

// Some rows also fix which check wins. UnknownLinkKey lacks three of the four ends as well, yet
// the unknown key is what gets reported. In LinkTwice the first link, from A to itself, is
// accepted, so the error points at links[1].
INSTANTIATE_TEST_SUITE_P(
    Cases, BadGraphs,
    ::testing::Values(
        BadGraph{"UnknownNodeType",
                 R"({ "type": "GraphTest.Machine", "nodes": [ { "type": "GraphTest.Robot", "name": "A" } ] })",
                 "field \"nodes[0]\": unknown node type \"GraphTest.Robot\""},
        BadGraph{"AssetThatIsNoNode", R"({ "type": "GraphTest.Machine", "nodes": [ { "type": "GraphTest.Machine" } ] })",
                 "unknown node type \"GraphTest.Machine\""},
        BadGraph{"NodeWithoutAName", R"({ "type": "GraphTest.Machine", "nodes": [ { "type": "GraphTest.State" } ] })",
                 "field \"nodes[0].name\": a node needs a name"},
        BadGraph{"TwoNodesOfOneName",
                 R"({ "type": "GraphTest.Machine", "nodes": [ { "type": "GraphTest.State", "name": "A" },
                      { "type": "GraphTest.Decision", "name": "A" } ] })",
                 "a second node named \"A\""},
        BadGraph{"PortTwice",
                 R"({ "type": "GraphTest.Machine", "nodes": [ { "type": "GraphTest.State", "name": "A",
                      "ports": [ { "name": "Enter", "type": "GraphTest.State" } ] } ] })",
                 "field \"nodes[0].ports[0]\": node \"A\" already has a port \"Enter\""},
        BadGraph{"LinkToAMissingNode",
                 R"({ "type": "GraphTest.Machine", )" NODES R"(,
                      "links": [ { "from": "A", "output": "out", "to": "B", "input": "Enter" } ] })",
                 "field \"links[0]\": no node named \"B\""},
        BadGraph{"LinkToAMissingPort",
                 R"({ "type": "GraphTest.Machine", )" NODES R"(,
                      "links": [ { "from": "A", "output": "exit", "to": "A", "input": "Enter" } ] })",
                 "node \"A\" (GraphTest.State) has no port \"exit\""},
        BadGraph{"TypeMismatchedLink",
                 R"({ "type": "GraphTest.Machine", )" NODES R"(,
                      "links": [ { "from": "D", "output": "Out", "to": "A", "input": "Enter" } ] })",
                 "output D.Out gives a GraphTest.Decision, input A.Enter takes a GraphTest.State"},
        BadGraph{"LinkFromAnInput",
                 R"({ "type": "GraphTest.Machine", )" NODES R"(,
                      "links": [ { "from": "A", "output": "Enter", "to": "A", "input": "Enter" } ] })",
                 "A.Enter is an input, not an output"},
        BadGraph{"LinkTwice",
                 R"({ "type": "GraphTest.Machine", )" NODES R"(,
                      "links": [ { "from": "A", "output": "out", "to": "A", "input": "Enter" },
                                 { "from": "A", "output": "out", "to": "A", "input": "Enter" } ] })",
                 "field \"links[1]\": A.out is already linked to A.Enter"},
        BadGraph{"LinkMissingAnEnd",
                 R"({ "type": "GraphTest.Machine", )" NODES R"(, "links": [ { "from": "A", "output": "out" } ] })",
                 "a link names \"from\", \"output\", \"to\" and \"input\""},
        BadGraph{"UnknownLinkKey",
                 R"({ "type": "GraphTest.Machine", )" NODES R"(, "links": [ { "from": "A", "port": "out" } ] })",
                 "links[0].port\": unknown key \"port\""},
        BadGraph{"BadPortDirection",
                 R"({ "type": "GraphTest.Machine", "nodes": [ { "type": "GraphTest.State", "name": "A",
                      "ports": [ { "name": "x", "type": "GraphTest.State", "direction": "sideways" } ] } ] })",
                 "unknown value \"sideways\""},
        BadGraph{"StartStateMissing", R"({ "type": "GraphTest.Machine", "StartState": "Z", )" NODES R"( })",
                 "no node named \"Z\" in the graph"},
        BadGraph{"StartStateOfAnotherType", R"({ "type": "GraphTest.Machine", "StartState": "D", )" NODES R"( })",
                 "node \"D\" is a GraphTest.Decision, not a GraphTest.State"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Graphs, TooManyNodesAreRefusedBeforeAnyIsMade) {
  Json nodes = Json::array();
  // Counting up to and including kMaxNodes gives one node too many: 0 to 4096 makes 4097. Type and
  // names are valid and unique, which leaves the count as the one reason to refuse the file.
  for (int i = 0; i <= graph::kMaxNodes; ++i) nodes.push_back({{"type", "GraphTest.Decision"}, {"name", std::to_string(i)}});
  data.Write("ai/Huge.json", Json{{"type", "Graph"}, {"nodes", nodes}}.dump());
  try {
    reflect::Assets::Load<Graph>("ai/Huge.json");
    FAIL();
  } catch (const reflect::DataError& e) {
    // The limit stands here as plain text, so a change of kMaxNodes has to be made in this string
    // too.
    EXPECT_NE(std::string(e.what()).find("more than the 4096 a graph may have"), std::string::npos) << e.what();
  }
}

}  // namespace
