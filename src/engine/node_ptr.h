// A counted reference to a word of the word table (THashNode). The count
// lives in the word, unsynchronised: the interpreter and its words stay on
// one thread. A word lives while a reference to it does; a reference takes
// one pointer, so that the index of a table of millions of words stays
// small.
#pragma once

#include <cstddef>
#include <utility>

namespace nura {

class THashNode;

class NodePtr {
 public:
  NodePtr() noexcept = default;
  NodePtr(std::nullptr_t) noexcept {}
  // Takes a reference to `node` (a word made by new, whose count starts
  // at 0: the first reference owns it).
  explicit NodePtr(THashNode* node) noexcept : node_(node) { Retain(); }
  NodePtr(const NodePtr& other) noexcept : node_(other.node_) { Retain(); }
  NodePtr(NodePtr&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  NodePtr& operator=(const NodePtr& other) noexcept {
    NodePtr(other).swap(*this);
    return *this;
  }
  NodePtr& operator=(NodePtr&& other) noexcept {
    NodePtr(std::move(other)).swap(*this);
    return *this;
  }
  ~NodePtr() { Release(); }

  THashNode* get() const noexcept { return node_; }
  THashNode& operator*() const noexcept { return *node_; }
  THashNode* operator->() const noexcept { return node_; }
  explicit operator bool() const noexcept { return node_ != nullptr; }
  void reset() noexcept { NodePtr().swap(*this); }
  void swap(NodePtr& other) noexcept { std::swap(node_, other.node_); }

  friend bool operator==(const NodePtr& a, const NodePtr& b) noexcept { return a.node_ == b.node_; }
  friend bool operator==(const NodePtr& a, std::nullptr_t) noexcept { return a.node_ == nullptr; }

 private:
  // Defined with THashNode (engine/word_table.h).
  inline void Retain() const noexcept;
  inline void Release() noexcept;

  THashNode* node_ = nullptr;
};

// A new word made from `args`, held by its first reference.
template <class... Args>
NodePtr MakeNode(Args&&... args);

}  // namespace nura
