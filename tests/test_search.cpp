// The stateful searches FindChildElement and FindOffspringElement. Labels
// read name(depth,position): the element's name, depth index and position
// index, so each case shows why a match is returned or passed over.
#include <gtest/gtest.h>

#include "tree_script.h"

using namespace tree_script;

namespace {

// Root children a(2,1), b(2,2), a(2,3).
std::vector<Step> WithABA(std::vector<Step> steps) {
    // The order of these three fixes the positions that the labels and expected hits rely on. A
    // new child's position is the number of siblings already there plus one, wherever it is
    // inserted, so the a elements get 1 and 3 with b at 2. Having b between them makes a walk over
    // a skip a sibling, and gives a case something to remove from the middle.
    std::vector<Step> all = {Add("root", "a", "a(2,1)"), Add("root", "b", "b(2,2)"), Add("root", "a", "a(2,3)")};
    // The given steps run after the three additions, so a case that adds its own root child starts
    // at position 4. A case that first removes b starts at 3 again, because only two siblings are
    // left, and that repeats the index of the second a.
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
}

// These cases pin the rule behind both searches: a hit must have the wanted name and an index
// above the cursor, which then moves to that hit. A child search compares positions, while an
// offspring search compares depth first and then position. Positions count within one parent, so
// elements in different subtrees can share an index, and whichever is reached first hides the
// others. An empty expected label stands for a search that finds nothing.
TEST(SearchCursors, WorkedExamples) {
    // Two traces show the rule at work. With a(2,4) inserted in front, the first child search
    // returns it and puts the cursor at 4, so positions 1 and 3 are no longer above it and the
    // next search gives null. In the shadowing case the offspring cursor goes from (3,1) to (3,2)
    // to (4,1), and k(3,1) under y is then too low to be returned. Labels such as "a(2,3)
    // appended" carry extra words because two elements share the same name and indices, and a step
    // must be able to tell them apart.
    RunCases({
        {"repeated child search steps through the matches, then stays null",
         WithABA({Child("root", "a", "a(2,1)"), Child("root", "a", "a(2,3)"), Child("root", "a", ""),
                  Child("root", "a", "")})},
        {"a change of name sends the cursor back to 0",
         WithABA({Child("root", "a", "a(2,1)"), Child("root", "b", "b(2,2)"), Child("root", "a", "a(2,1)"),
                  Child("root", "a", "a(2,3)"), Child("root", "a", "")})},
        {"reset revives an exhausted walk",
         WithABA({Child("root", "a", "a(2,1)"), Child("root", "a", "a(2,3)"), Child("root", "a", ""),
                  ResetChild("root"), Child("root", "a", "a(2,1)")})},
        {"appending a match revives an exhausted walk without a reset",
         WithABA({Child("root", "a", "a(2,1)"), Child("root", "a", "a(2,3)"), Child("root", "a", ""),
                  Add("root", "a", "a(2,4)"), Child("root", "a", "a(2,4)"), Child("root", "a", "")})},
        {"a child inserted before the first jumps the cursor past the older ones",
         WithABA({Before("root", "a", "a(2,4)", "a(2,1)"), Child("root", "a", "a(2,4)"), Child("root", "a", "")})},
        {"a child inserted after b is found between the older ones",
         WithABA({After("root", "a", "a(2,4)", "b(2,2)"), Child("root", "a", "a(2,1)"), Child("root", "a", "a(2,4)"),
                  Child("root", "a", "")})},
        {"after a removal the appended child repeats an index and is passed over",
         WithABA({RemovePointer("root", "b(2,2)"), Add("root", "a", "a(2,3) appended"), Child("root", "a", "a(2,1)"),
                  Child("root", "a", "a(2,3)"), Child("root", "a", "")})},
        {"a hit resets its own cursors",
         {Add("root", "x", "x(2,1)"), Add("x(2,1)", "i", "i(3,1)"), Add("x(2,1)", "i", "i(3,2)"),
          Child("x(2,1)", "i", "i(3,1)"), Offspring("x(2,1)", "i", "i(3,1)"), Child("root", "x", "x(2,1)"),
          Child("x(2,1)", "i", "i(3,1)"), Offspring("x(2,1)", "i", "i(3,1)"), Child("x(2,1)", "i", "i(3,2)"),
          Offspring("x(2,1)", "i", "i(3,2)"), Offspring("root", "x", "x(2,1)"), Child("x(2,1)", "i", "i(3,1)"),
          Offspring("x(2,1)", "i", "i(3,1)")}},
        {"equal global indices in different subtrees: only the first is returned",
         {Add("root", "item", "item(2,1)"), Add("root", "item", "item(2,2)"), Add("root", "item", "item(2,3)"),
          Add("item(2,1)", "name", "name(3,1) under item 1"), Add("item(2,2)", "name", "name(3,1) under item 2"),
          Add("item(2,3)", "name", "name(3,1) under item 3"), Offspring("root", "name", "name(3,1) under item 1"),
          Offspring("root", "name", ""), Offspring("root", "name", "")}},
        {"an element's own children come before the descendants of earlier children",
         {Add("root", "a", "a(2,1)"), Add("root", "c", "c(2,2)"), Add("a(2,1)", "b", "b(3,1)"),
          Add("a(2,1)", "c", "c(3,2)"), Add("b(3,1)", "c", "c(4,1)"), Offspring("root", "c", "c(2,2)"),
          Offspring("root", "c", "c(3,2)"), Offspring("root", "c", "c(4,1)"), Offspring("root", "c", "")}},
        {"a deeper hit shadows a later subtree at the shallower depth",
         {Add("root", "x", "x(2,1)"), Add("root", "y", "y(2,2)"), Add("x(2,1)", "k", "k(3,1) under x"),
          Add("x(2,1)", "k", "k(3,2) under x"), Add("k(3,1) under x", "k", "k(4,1)"),
          Add("y(2,2)", "k", "k(3,1) under y"), Offspring("root", "k", "k(3,1) under x"),
          Offspring("root", "k", "k(3,2) under x"), Offspring("root", "k", "k(4,1)"), Offspring("root", "k", "")}},
        {"a higher position in a later subtree is still found",
         {Add("root", "s", "s(2,1)"), Add("root", "s", "s(2,2)"), Add("s(2,1)", "p", "p(3,1)"),
          Add("s(2,2)", "q", "q(3,1)"), Add("s(2,2)", "p", "p(3,2)"), Offspring("root", "p", "p(3,1)"),
          Offspring("root", "p", "p(3,2)"), Offspring("root", "p", "")}},
    });
}

// These cases cover what makes a search start over. The cursor belongs to the last name searched
// for, so another name sends it back to 0, even when that search finds nothing. The child and
// offspring searches of one element each keep their own name and cursor, and resetting one leaves
// the other where it was. An element's cursors are also reset when a search returns it, but not
// when an offspring search merely passes through it.
TEST(SearchCursors, NamesAndCursorState) {
    // In the first case the miss on b is what matters. The walk over a had stopped at position 1,
    // and the new a gets position 1 again, so it is found only because b replaced the stored name
    // and the return to a restarts from 0. The names with a zero byte are built with an explicit
    // length, since a plain literal would be cut at that byte. Both count as a, so the second
    // search continues to a(2,3) instead of restarting.
    RunCases({
        {"a miss on an element without children still stores the name",
         {Add("root", "e", "e(2,1)"), Child("e(2,1)", "a", ""), Offspring("e(2,1)", "a", ""),
          Add("e(2,1)", "a", "a(3,1)"), Child("e(2,1)", "a", "a(3,1)"), Offspring("e(2,1)", "a", "a(3,1)"),
          RemovePointer("e(2,1)", "a(3,1)"), Child("e(2,1)", "b", ""), Offspring("e(2,1)", "b", ""),
          Add("e(2,1)", "a", "a(3,1) again"), Child("e(2,1)", "a", "a(3,1) again"),
          Offspring("e(2,1)", "a", "a(3,1) again")}},
        {"the empty name finds children with the empty name",
         {Add("root", "", "(2,1)"), Add("root", "x", "x(2,2)"), Add("root", "", "(2,3)"), Child("root", "", "(2,1)"),
          Child("root", "", "(2,3)"), Child("root", "", ""), Offspring("root", "", "(2,1)"),
          Offspring("root", "", "(2,3)"), Offspring("root", "", "")}},
        {"names differing in letter case don't match and count as a change",
         WithABA({Add("root", "A", "A(2,4)"), Child("root", "a", "a(2,1)"), Child("root", "A", "A(2,4)"),
                  Child("root", "a", "a(2,1)"), Child("root", "a", "a(2,3)"), Child("root", "A", "A(2,4)"),
                  Offspring("root", "A", "A(2,4)"), Offspring("root", "a", "a(2,1)"), Offspring("root", "A", "A(2,4)"),
                  Offspring("root", "A", "")})},
        {"names match up to their first zero byte",
         WithABA({Child("root", std::string("a\0x", 3), "a(2,1)"), Child("root", std::string("a\0y", 3), "a(2,3)"),
                  Child("root", "a", ""), Offspring("root", std::string("b\0", 2), "b(2,2)")})},
        {"a search never returns the element it is called on",
         {Add("root", "x", "x(2,1)"), Add("x(2,1)", "y", "y(3,1)"), Offspring("x(2,1)", "x", ""),
          Child("x(2,1)", "x", ""), Offspring("root", "", ""), Child("root", "", "")}},
        {"alternating two names restarts both walks every time",
         WithABA({Add("root", "b", "b(2,4)"), Child("root", "a", "a(2,1)"), Child("root", "b", "b(2,2)"),
                  Child("root", "a", "a(2,1)"), Child("root", "b", "b(2,2)"), Offspring("root", "a", "a(2,1)"),
                  Offspring("root", "b", "b(2,2)"), Offspring("root", "a", "a(2,1)")})},
        {"an exhausted offspring walk revives only for a higher global index",
         {Add("root", "x", "x(2,1)"), Add("x(2,1)", "k", "k(3,1)"), Offspring("root", "k", "k(3,1)"),
          Offspring("root", "k", ""), Add("x(2,1)", "k", "k(3,2)"), Offspring("root", "k", "k(3,2)"),
          Add("root", "k", "k(2,2)"), Offspring("root", "k", ""), ResetOffspring("root"),
          Offspring("root", "k", "k(2,2)"), Offspring("root", "k", "k(3,1)"), Offspring("root", "k", "k(3,2)"),
          Offspring("root", "k", "")}},
        {"the two searches of an element keep separate cursors and names",
         WithABA({Child("root", "a", "a(2,1)"), Offspring("root", "b", "b(2,2)"), Child("root", "a", "a(2,3)"),
                  Offspring("root", "b", ""), ResetChild("root"), Offspring("root", "b", ""),
                  Child("root", "a", "a(2,1)"), ResetOffspring("root"), Child("root", "a", "a(2,3)"),
                  Offspring("root", "b", "b(2,2)")})},
        {"elements an offspring search passes through keep their cursors",
         {Add("root", "x", "x(2,1)"), Add("x(2,1)", "i", "i(3,1)"), Add("x(2,1)", "i", "i(3,2)"),
          Add("x(2,1)", "j", "j(3,3)"), Add("j(3,3)", "i", "i(4,1)"), Child("x(2,1)", "i", "i(3,1)"),
          Offspring("x(2,1)", "i", "i(3,1)"), Offspring("root", "i", "i(3,1)"), Offspring("root", "i", "i(3,2)"),
          Offspring("root", "i", "i(4,1)"), Child("x(2,1)", "i", "i(3,2)"), Offspring("x(2,1)", "i", "i(3,2)")}},
    });
}

}  // namespace
