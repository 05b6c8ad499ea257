// The strong engine's evaluation network: its weights in integers and the file that holds them.
//
// Shape: 768 inputs per perspective (a piece of either colour, of six kinds, on 64 squares; see
// features.h) -> Hidden neurons per perspective (the same weights for both) -> squared clipped
// ReLU -> one output, the side to move's perspective first:
//   acc[p]    = FeatureBias + sum of FeatureWeights[f] over the features f of perspective p
//   c         = clamp(acc, 0, QA)
//   sum       = sum_i c_us[i]^2 * OutputWeights[i] + c_them[i]^2 * OutputWeights[Hidden + i]
//   output    = sum / QA + OutputBias                      (units of QA * QB)
//   evaluation = output * Scale / (QA * QB)                 (centipawns, side to move's view)
// The trainer works in floats: a feature weight w is stored as round(w * QA), an output weight as
// round(w * QB), the output bias as round(b * QA * QB); Scale turns the float output into
// centipawns. Divisions truncate toward zero.
//
// The file (little-endian, no gaps):
//   offset   0  char[8] Magic        "QrlNNUE\n"
//   offset   8  u32     Version      1
//   offset  12  u32     Inputs       768
//   offset  16  u32     Hidden       a multiple of 16 from 16 to 1024
//   offset  20  u32     Outputs      1
//   offset  24  u32     QA           1 ... 255
//   offset  28  u32     QB           1 ... 1024
//   offset  32  u32     Scale        centipawns per unit of the float output, 1 ... 10000
//   offset  36  u32     Reserved     0
//   offset  40  char[64] Description what the trainer says of the net, printable ASCII, NUL-padded
//   offset 104  u64     Checksum     FNV-1a (64 bits) of every byte of the file but these eight
//   offset 112  i16     FeatureWeights[768][Hidden]  feature by feature
//               i16     FeatureBias[Hidden]
//               i16     OutputWeights[2 * Hidden]    the side to move's first
//               i32     OutputBias
// A net is refused unless the file is exactly that long and its sums cannot overflow: a feature
// bias with the 32 largest weights of its neuron stays within int16 (no position has more than
// 32 pieces), every output weight times QA within int16 (the vector code multiplies c * w in 16
// bits), and the whole output sum within int32.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace strong::nnue {

constexpr int Inputs = 768;
constexpr int MinHidden = 16, MaxHidden = 1024, HiddenStep = 16;
constexpr int MaxPieces = 32;

constexpr char Magic[8] = {'Q', 'r', 'l', 'N', 'N', 'U', 'E', '\n'};
constexpr std::uint32_t FormatVersion = 1;
constexpr std::size_t HeaderSize = 112;
constexpr std::size_t DescriptionSize = 64;
constexpr std::size_t DescriptionOffset = 40, ChecksumOffset = 104;

// The size of the file of a net of the width.
constexpr std::size_t FileSize(int hidden) noexcept {
  return HeaderSize + 2 * (std::size_t{Inputs} * hidden + hidden + 2 * std::size_t(hidden)) + 4;
}

// Storage aligned for the widest vector loads (the accumulator kernels load whole 32-byte rows).
template <typename T>
struct TAlignedAllocator {
  using value_type = T;
  static constexpr std::align_val_t Alignment{64};
  TAlignedAllocator() = default;
  template <typename U>
  TAlignedAllocator(const TAlignedAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), Alignment)); }
  void deallocate(T* pointer, std::size_t) noexcept { ::operator delete(pointer, Alignment); }
  template <typename U>
  bool operator==(const TAlignedAllocator<U>&) const noexcept {
    return true;
  }
};
template <typename T>
using TAlignedVector = std::vector<T, TAlignedAllocator<T>>;

struct TNetwork {
  int Hidden = 0;
  int QA = 255;
  int QB = 64;
  int Scale = 400;
  std::string Description;
  TAlignedVector<std::int16_t> FeatureWeights;  // [Inputs][Hidden]
  TAlignedVector<std::int16_t> FeatureBias;     // [Hidden]
  TAlignedVector<std::int16_t> OutputWeights;   // [2 * Hidden]
  std::int32_t OutputBias = 0;

  // Sizes the arrays for the width, all weights 0.
  void Resize(int hidden);
  const std::int16_t* FeatureRow(int feature) const noexcept {
    return FeatureWeights.data() + static_cast<std::size_t>(feature) * Hidden;
  }
};

// Whether the bytes begin as a net file does (to tell one from the tuned weights' text).
bool IsNetworkFile(std::string_view bytes) noexcept;

// Reads a net file into network. On a fault, false with the reason, and network is left as it
// was.
bool LoadNetwork(std::string_view bytes, TNetwork& network, std::string& reason);

// Why a net's numbers are unsafe for the integer inference (empty when they are safe): the checks
// of LoadNetwork beyond the file's form, for the trainer to make before it writes a net.
std::string CheckNetwork(const TNetwork& network);

// The file of a net, its checksum computed. The description is cut to 63 characters and its
// characters outside printable ASCII become '?'.
std::string SaveNetwork(const TNetwork& network);

// FNV-1a, 64 bits, continued from hash.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ULL) noexcept;

}  // namespace strong::nnue
