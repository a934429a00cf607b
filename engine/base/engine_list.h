// The engine's lists: circular, doubly linked, intrusive.
//
// A member carries its own ListLink (it derives from ListLink), so adding and
// removing never allocate. The list keeps only a reference to its last member;
// the first member is the one after the last. Invariants:
//   - an empty list has no last member;
//   - in a list of n members, following `next` n times from any member comes
//     back to it, and `prev` is the exact inverse of `next`;
//   - a member that is in no list has both links empty, so removing it again
//     does nothing.
// The pools, the context's open data files, a data file's indexes and an
// index's block buffers all live in these lists.
#pragma once

#include <cstdint>

namespace vx {

struct ListLink {
  ListLink* next = nullptr;
  ListLink* prev = nullptr;

  bool is_linked() const { return next != nullptr; }
};

// Plain list. T must derive from ListLink.
template <class T>
class List {
 public:
  List() = default;
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  bool empty() const { return last_ == nullptr; }
  T* last() const { return as_member(last_); }
  T* first() const { return last_ ? as_member(last_->next) : nullptr; }

  // Forward iteration: next(nullptr) is the first member, next(last()) is none.
  T* next(const T* member) const {
    if (member == nullptr) return first();
    return member == last() ? nullptr : as_member(link_of(member)->next);
  }
  // Backward iteration: prev(nullptr) is the last member, prev(first()) is none.
  T* prev(const T* member) const {
    if (member == nullptr) return last();
    return member == first() ? nullptr : as_member(link_of(member)->prev);
  }

  // Adds the member after the last one; it becomes the last.
  void add(T* member) {
    ListLink* link = member;
    if (last_ == nullptr) {
      link->next = link;
      link->prev = link;
    } else {
      link->next = last_->next;
      link->prev = last_;
      last_->next->prev = link;
      last_->next = link;
    }
    last_ = link;
  }

  // Removes and returns the last member, or none when the list is empty.
  T* remove_last() {
    T* member = last();
    if (member != nullptr) remove(member);
    return member;
  }

  // Removes the member; a member that is in no list is left alone. The caller
  // must not pass a member of another list.
  void remove(T* member) {
    ListLink* link = member;
    if (!link->is_linked()) return;
    if (link->next == link) {
      last_ = nullptr;
    } else {
      link->prev->next = link->next;
      link->next->prev = link->prev;
      if (last_ == link) last_ = link->prev;
    }
    link->next = nullptr;
    link->prev = nullptr;
  }

 private:
  static T* as_member(ListLink* link) { return link ? static_cast<T*>(link) : nullptr; }
  static const ListLink* link_of(const T* member) { return member; }

  ListLink* last_ = nullptr;
};

// A list that also counts its members and keeps one current member. When the
// current member is removed, the one before it becomes current; the one before
// the first is the last, and removing the only member leaves none current.
template <class T>
class CountedList {
 public:
  bool empty() const { return members_.empty(); }
  int32_t count() const { return count_; }
  T* first() const { return members_.first(); }
  T* last() const { return members_.last(); }
  T* next(const T* member) const { return members_.next(member); }
  T* prev(const T* member) const { return members_.prev(member); }

  T* current() const { return current_; }
  // The member must be in this list, or none.
  void set_current(T* member) { current_ = member; }

  // Adds the member after the last one; the current member does not change.
  void add(T* member) {
    members_.add(member);
    ++count_;
  }

  T* remove_last() {
    T* member = last();
    if (member != nullptr) remove(member);
    return member;
  }

  void remove(T* member) {
    if (!static_cast<ListLink*>(member)->is_linked()) return;
    if (member == current_) {
      ListLink* before = static_cast<ListLink*>(member)->prev;
      current_ = before == static_cast<ListLink*>(member) ? nullptr : static_cast<T*>(before);
    }
    members_.remove(member);
    --count_;
  }

 private:
  List<T> members_;
  int32_t count_ = 0;
  T* current_ = nullptr;
};

}  // namespace vx
