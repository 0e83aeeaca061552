// Replaces the global allocation functions of the test executable that
// includes this header (once, in one file), so that allocation can be made to
// fail on demand, and counts the blocks still allocated so that a test can
// see a leak. Only one file of a test executable may include it.
#ifndef KQ_FAILING_ALLOCATOR_H
#define KQ_FAILING_ALLOCATOR_H

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements are kept out of line so that the compiler never sees
// malloc paired with a delete expression.
namespace {
std::atomic<bool> g_bFailAllocation{false};
// Every call of operator new so far, failed ones included.
std::atomic<long> g_nAllocations{0};
// Blocks handed out and not yet given back.
std::atomic<long> g_nLiveAllocations{0};
// When not 0: the value of g_nAllocations at which allocation fails, and
// whether every later one fails too.
std::atomic<long> g_nFailAt{0};
std::atomic<bool> g_bFailFromThenOn{false};
}  // namespace

__attribute__((noinline)) void* operator new(std::size_t nSize) {
    const long nThis = ++g_nAllocations;
    const long nFailAt = g_nFailAt;
    if (g_bFailAllocation || (nFailAt != 0 && (nThis == nFailAt || (nThis > nFailAt && g_bFailFromThenOn)))) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(nSize == 0 ? 1 : nSize)) {
        ++g_nLiveAllocations;
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t nSize) { return operator new(nSize); }
__attribute__((noinline)) void operator delete(void* p) noexcept {
    if (p != nullptr) {
        --g_nLiveAllocations;
        std::free(p);
    }
}
__attribute__((noinline)) void operator delete[](void* p) noexcept { operator delete(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// A memory checker such as valgrind puts its own operator new in place of
// this file's, and then allocation can't be made to fail.
bool AllocationCanFail() {
    const long nBefore = g_nAllocations;
    ::operator delete(::operator new(1));
    return g_nAllocations != nBefore;
}

// Every allocation fails while it lives.
class FailingAllocation {
public:
    FailingAllocation() { g_bFailAllocation = true; }
    ~FailingAllocation() { g_bFailAllocation = false; }
};

// The n-th allocation from the construction on fails (n counts from 1):
// that one alone, or with bFromThenOn every later one too, as when memory
// has run out for good.
class FailNthAllocation {
public:
    FailNthAllocation(long n, bool bFromThenOn) : m_nFailAt(g_nAllocations + n) {
        g_bFailFromThenOn = bFromThenOn;
        g_nFailAt = m_nFailAt;
    }
    ~FailNthAllocation() { g_nFailAt = 0; }
    FailNthAllocation(const FailNthAllocation&) = delete;
    FailNthAllocation& operator=(const FailNthAllocation&) = delete;

    // Whether the allocation meant to fail was asked for.
    bool Reached() const { return g_nAllocations >= m_nFailAt; }

private:
    long m_nFailAt;
};

inline long LiveAllocations() { return g_nLiveAllocations; }

}  // namespace

#endif
