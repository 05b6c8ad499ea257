// Large zeroed blocks for tables that are probed at random (the strong search's transposition
// table): aligned to the huge-page size and, where the system grants it, backed by transparent
// huge pages, so that a probe seldom misses the address-translation cache.
#pragma once
#include <cstddef>

namespace platform {

// A zeroed block of the size, aligned to 2 MiB; nullptr when the memory cannot be had.
void* AllocateLarge(std::size_t bytes) noexcept;
void FreeLarge(void* block, std::size_t bytes) noexcept;
// Zeroes a block of AllocateLarge lazily: its pages go back to the system and read as zero, and
// each is backed anew when it is next touched. Costs about a millisecond per gigabyte that was in
// use, where writing the zeroes costs a few hundred; nothing of the block may be in use meanwhile.
void ZeroLarge(void* block, std::size_t bytes) noexcept;
// Backs the pages of part of a block of AllocateLarge (start on a page boundary) without changing
// what they hold, as writing them would, so that whoever touches them later finds them in memory.
// A first touch costs more than it seems: the system zeroes a huge page for it, and on a virtual
// machine whose host hands memory out only when the guest uses it, a few milliseconds. Safe while
// other threads read and write the block. False when the system cannot (before Linux 5.14) or has
// no memory left; the pages are then backed as they are touched.
bool BackLarge(void* start, std::size_t bytes) noexcept;

}  // namespace platform
