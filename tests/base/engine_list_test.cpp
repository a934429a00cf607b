#include "engine/base/engine_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

struct Item : ListLink {
  explicit Item(int value) : value(value) {}
  int value;
};

template <class L>
std::vector<int> forward(const L& list) {
  std::vector<int> values;
  for (Item* item = list.next(nullptr); item != nullptr; item = list.next(item))
    values.push_back(item->value);
  return values;
}

template <class L>
std::vector<int> backward(const L& list) {
  std::vector<int> values;
  for (Item* item = list.prev(nullptr); item != nullptr; item = list.prev(item))
    values.push_back(item->value);
  return values;
}

TEST(List, AddsAfterTheLastAndIteratesBothWays) {
  Item a(1), b(2), c(3);
  List<Item> list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  EXPECT_EQ(list.next(nullptr), nullptr);
  list.add(&a);
  EXPECT_EQ(list.first(), &a);
  EXPECT_EQ(list.last(), &a);
  list.add(&b);
  list.add(&c);
  EXPECT_EQ(list.first(), &a);
  EXPECT_EQ(list.last(), &c);
  EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(backward(list), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(c.next, &a) << "the list is circular";
  EXPECT_EQ(a.prev, &c);
}

TEST(List, RemovesTheLastOrAnyMember) {
  Item a(1), b(2), c(3), d(4);
  List<Item> list;
  for (Item* item : {&a, &b, &c, &d}) list.add(item);
  EXPECT_EQ(list.remove_last(), &d);
  EXPECT_FALSE(d.is_linked());
  list.remove(&a);  // the first
  EXPECT_EQ(forward(list), (std::vector<int>{2, 3}));
  list.remove(&c);  // the last
  EXPECT_EQ(list.last(), &b);
  list.remove(&c);  // no longer a member: nothing happens
  EXPECT_EQ(forward(list), (std::vector<int>{2}));
  EXPECT_EQ(list.remove_last(), &b);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.remove_last(), nullptr);
  list.add(&c);  // a removed member can join again
  EXPECT_EQ(forward(list), (std::vector<int>{3}));
}

TEST(CountedList, CountsItsMembers) {
  Item a(1), b(2), c(3);
  CountedList<Item> list;
  EXPECT_EQ(list.count(), 0);
  list.add(&a);
  list.add(&b);
  list.add(&c);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(backward(list), (std::vector<int>{3, 2, 1}));
  list.remove(&b);
  list.remove(&b);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.remove_last(), &c);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.current(), nullptr) << "adding does not make a member current";
}

TEST(CountedList, RemovingTheCurrentMemberMakesTheOneBeforeItCurrent) {
  struct Case {
    int current;  // index of the current member among 1, 2, 3
    int removed;  // index of the removed member
    int now;      // value of the current member afterwards, 0 for none
  };
  const Case cases[] = {
      {1, 1, 1},  // the middle one: the one before it
      {0, 0, 3},  // the first: the one before the first is the last
      {2, 2, 2},  // the last
      {2, 0, 3},  // another member: the current one stays
  };
  for (const Case& c : cases) {
    Item items[] = {Item(1), Item(2), Item(3)};
    CountedList<Item> list;
    for (Item& item : items) list.add(&item);
    list.set_current(&items[c.current]);
    list.remove(&items[c.removed]);
    EXPECT_EQ(list.current() ? list.current()->value : 0, c.now) << c.current << " " << c.removed;
  }
  Item only(9);
  CountedList<Item> list;
  list.add(&only);
  list.set_current(&only);
  list.remove(&only);
  EXPECT_EQ(list.current(), nullptr) << "removing the only member leaves none current";
}

}  // namespace
}  // namespace vx
