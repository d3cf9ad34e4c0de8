#pragma once
// Counts the heap allocations of a test or benchmark program while counting is switched on, so
// that "nothing allocates per frame / per step / per point" can be checked. Include this header in
// exactly ONE source file of a program: it replaces the global operator new and delete.
//
//   cf::test::AllocationScope scope;   // counts until it ends
//   ... the work ...
//   EXPECT_EQ(scope.Count(), 0);
#include <atomic>
#include <cstdlib>
#include <new>

namespace cf::test {
inline std::atomic<bool> g_counting{false};
inline std::atomic<long long> g_allocations{0};

class AllocationScope {
 public:
  AllocationScope() : _start(g_allocations.load()) { g_counting = true; }
  ~AllocationScope() { g_counting = false; }
  AllocationScope(const AllocationScope&) = delete;
  AllocationScope& operator=(const AllocationScope&) = delete;
  long long Count() const { return g_allocations.load() - _start; }

 private:
  long long _start;
};
}  // namespace cf::test

inline void* CountedAllocation(std::size_t size) {
  if (cf::test::g_counting.load(std::memory_order_relaxed))
    cf::test::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

inline void* CountedAllocation(std::size_t size, const std::nothrow_t&) noexcept {
  if (cf::test::g_counting.load(std::memory_order_relaxed))
    cf::test::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

// The nothrow forms too (std::stable_sort's buffer, for one): left to the library they may come
// from an allocator that our delete does not pair with (AddressSanitizer's own new is one).
// Kept out of line: inlined, GCC sees the malloc or free inside them paired with a plain new or
// delete at the call site and reports a mismatch that is not there.
#if defined(__GNUC__)
#define CF_NOT_INLINED __attribute__((noinline))
#else
#define CF_NOT_INLINED
#endif
CF_NOT_INLINED void* operator new(std::size_t size) {
  return CountedAllocation(size);
}
CF_NOT_INLINED void* operator new[](std::size_t size) {
  return CountedAllocation(size);
}
CF_NOT_INLINED void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  return CountedAllocation(size, tag);
}
CF_NOT_INLINED void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return CountedAllocation(size, tag);
}
CF_NOT_INLINED void operator delete(void* p) noexcept {
  std::free(p);
}
CF_NOT_INLINED void operator delete[](void* p) noexcept {
  std::free(p);
}
CF_NOT_INLINED void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
CF_NOT_INLINED void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
CF_NOT_INLINED void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
CF_NOT_INLINED void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
