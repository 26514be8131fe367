/*
 * Hands out aligned blocks that must go back through FreeBlock, and throws bad_alloc instead of
 * returning null.
 */
#include "platform/znMemory.h"
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace zn {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kCacheLine = 64;
} // namespace

void* AllocateBlock(std::size_t bytes)
{
  const bool huge = bytes >= 2 * kHugePage;
  const std::size_t alignment = huge ? kHugePage : kCacheLine;
  // Rounded up to a multiple of the alignment, as aligned_alloc asks: 100 bytes become 128. Zero
  // bytes still get one unit.
  const std::size_t size = (bytes + alignment - 1) / alignment * alignment;
  void* block = std::aligned_alloc(alignment, size ? size : alignment);
  if (!block)
    throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  if (huge)
    ::madvise(block, size, MADV_HUGEPAGE); // advice only: failure is harmless
#endif
  return block;
}

void FreeBlock(void* block) noexcept
{
  std::free(block);
}

} // namespace zn
