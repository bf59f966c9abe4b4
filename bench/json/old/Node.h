// The recursive reader and writer kept only for bench/json to measure against.
#pragma once
// A JSON value as the object-graph serializer reads and writes it. Unlike a plain
// JSON library it remembers whether a number is a single- or double-precision
// float, because the two are written differently, and keeps members in order.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace old_json {

class Node {
 public:
  enum class Kind { Null, Bool, Integer, Float, Double, String, Array, Object };
  using Member = std::pair<std::string, Node>;

  Node() = default;
  static Node Bool(bool v) { Node n(Kind::Bool); n.integer_ = v; return n; }
  static Node Integer(std::int64_t v) { Node n(Kind::Integer); n.integer_ = v; return n; }
  static Node Float(float v) { Node n(Kind::Float); n.number_ = v; return n; }
  static Node Double(double v) { Node n(Kind::Double); n.number_ = v; return n; }
  static Node String(std::string v) { Node n(Kind::String); n.text_ = std::move(v); return n; }
  static Node Array() { return Node(Kind::Array); }
  static Node Object() { return Node(Kind::Object); }

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Float || kind_ == Kind::Double; }
  bool isInteger() const { return kind_ == Kind::Integer; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  bool asBool() const { return integer_ != 0; }
  std::int64_t asInteger() const { return kind_ == Kind::Integer ? integer_ : static_cast<std::int64_t>(number_); }
  double asDouble() const { return kind_ == Kind::Integer ? static_cast<double>(integer_) : number_; }
  const std::string& asString() const { return text_; }

  // Arrays.
  std::vector<Node>& items() { return items_; }
  const std::vector<Node>& items() const { return items_; }
  Node& Push(Node n) { items_.push_back(std::move(n)); return items_.back(); }

  // Objects: members in the order they were added.
  std::vector<Member>& members() { return members_; }
  const std::vector<Member>& members() const { return members_; }
  const Node* Find(std::string_view key) const {
    for (auto& [k, v] : members_)
      if (k == key) return &v;
    return nullptr;
  }
  Node& Add(std::string key, Node n) {
    members_.emplace_back(std::move(key), std::move(n));
    return members_.back().second;
  }
  bool Remove(std::string_view key) {
    for (auto it = members_.begin(); it != members_.end(); ++it)
      if (it->first == key) {
        members_.erase(it);
        return true;
      }
    return false;
  }

  bool operator==(const Node& o) const;

 private:
  explicit Node(Kind k) : kind_(k) {}
  Kind kind_ = Kind::Null;
  std::int64_t integer_ = 0;
  double number_ = 0;
  std::string text_;
  std::vector<Node> items_;
  std::vector<Member> members_;
};

}  // namespace old_json
