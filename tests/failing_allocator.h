// Replaces the global allocation functions of the test executable that
// includes this header (once, in one file), so that allocation can be made to
// fail on demand. Only one file of a test executable may include it.
#ifndef KQ_FAILING_ALLOCATOR_H
#define KQ_FAILING_ALLOCATOR_H

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements are kept out of line so that the compiler never sees
// malloc paired with a delete expression.
namespace {
std::atomic<bool> g_bFailAllocation{false};
std::atomic<long> g_nAllocations{0};
// While g_bFailAllocation is set, this many allocations still succeed.
std::atomic<long> g_nAllocationsLeft{0};
}  // namespace

__attribute__((noinline)) void* operator new(std::size_t nSize) {
    ++g_nAllocations;
    if (g_bFailAllocation && g_nAllocationsLeft-- <= 0) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(nSize == 0 ? 1 : nSize)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t nSize) { return operator new(nSize); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A memory checker such as valgrind puts its own operator new in place of
// this file's, and then allocation can't be made to fail.
bool AllocationCanFail() {
    const long nBefore = g_nAllocations;
    ::operator delete(::operator new(1));
    return g_nAllocations != nBefore;
}

class FailingAllocation {
public:
    // Every allocation fails, or every one after the first nAllowed.
    explicit FailingAllocation(long nAllowed = 0) {
        g_nAllocationsLeft = nAllowed;
        g_bFailAllocation = true;
    }
    ~FailingAllocation() { g_bFailAllocation = false; }
};

}  // namespace

#endif
