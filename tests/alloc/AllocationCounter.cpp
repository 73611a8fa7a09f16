/*
 * Replaces the C allocation functions and the operator new and delete forms for the whole binary,
 * and hands the work to glibc. An allocation adds one to a shared atomic count if the calling
 * thread is counting and the return address lies in no ignored range. The operators go through the
 * replaced C functions, so each request is counted once, there; frees are not counted. The ignored
 * ranges have no lock and must be filled before counting begins.
 */
#include "alloc/AllocationCounter.h"

#include <link.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace test {
// Both are constant-initialised, so an allocation made before the static constructors have run can
// already read them.
std::atomic<std::size_t> gAllocations{0};
thread_local bool gCounting = false;
}  // namespace test

// Every way into the heap is counted: the C allocation functions (which the physics and audio
// libraries use directly) and every form of operator new, which reaches the heap through them.
// glibc's own entry points do the allocating, so the replacements cannot recurse.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

struct Range {
  std::uintptr_t from, to;
};
// Fixed storage, because a growing container would allocate from within the code that counts
// allocations. Ranges beyond the sixteenth are not recorded.
Range gIgnored[16];
int gIgnoredCount = 0;

bool ignored(const void* caller) {
  const auto at = reinterpret_cast<std::uintptr_t>(caller);
  for (int i = 0; i < gIgnoredCount; ++i)
    if (at >= gIgnored[i].from && at < gIgnored[i].to) return true;
  return false;
}

// Inlined into each allocation function, so the return address is its caller's.
[[gnu::always_inline]] inline void counted(const void* caller) {
  // The flag is tested first, so threads that are not counting skip the search through the ranges.
  if (test::gCounting && !ignored(caller)) ++test::gAllocations;
}

}  // namespace

void test::ignoreAllocationsFrom(const char* name) {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* wanted) {
        // Returning 0 tells dl_iterate_phdr to go on, so every loaded library whose name contains
        // the text is recorded, not just the first.
        if (!info->dlpi_name || !std::strstr(info->dlpi_name, static_cast<const char*>(wanted)))
          return 0;
        for (int i = 0; i < info->dlpi_phnum && gIgnoredCount < 16; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          // A return address points into code, so only loaded executable segments matter.
          if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
          // Segment addresses are relative to where the library was loaded: a base of 0x7000, an
          // offset of 0x1000 and a size of 0x500 give the range from 0x8000 up to, but not
          // including, 0x8500.
          const std::uintptr_t from = info->dlpi_addr + segment.p_vaddr;
          gIgnored[gIgnoredCount++] = {from, from + segment.p_memsz};
        }
        return 0;
      },
      const_cast<char*>(name));
}

extern "C" {
void* malloc(std::size_t size) {
  counted(__builtin_return_address(0));
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  counted(__builtin_return_address(0));
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  // One call counts as one allocation, whether or not the block moves.
  counted(__builtin_return_address(0));
  return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  counted(__builtin_return_address(0));
  return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  counted(__builtin_return_address(0));
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  // A rejected request is not counted. The mask test finds powers of two: 64 & 63 is 0 and passes,
  // while 48 & 47 is 32 and fails.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  counted(__builtin_return_address(0));
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) {
  __libc_free(p);
}
}

namespace {
void* allocate(std::size_t size) {
  // operator new must return a non-null pointer even for size 0, where malloc may return null, so
  // at least one byte is requested.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto a = static_cast<std::size_t>(alignment);
  // Raises small alignments to the size of a pointer: 4 becomes 8 on a 64-bit machine.
  if (void* p = memalign(a < sizeof(void*) ? sizeof(void*) : a, size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
// The sized and aligned forms can ignore their extra arguments, since malloc and memalign blocks
// are both released through free.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
