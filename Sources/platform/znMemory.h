#pragma once
// Large blocks for the text model. Blocks of several megabytes are aligned
// to and advised as huge pages where the system offers them: a lookup that
// lands anywhere in a large line-start array then misses one TLB entry
// instead of walking the page tables for each probe.
#include <cstddef>

namespace zn {

void* AllocateBlock(std::size_t bytes);
void FreeBlock(void* block) noexcept;

} // namespace zn
