/*
 * Computes the net's output layer from two finished accumulators. OutputLayer asks OutputSum for
 * the weighted sum, which comes from the scalar or the AVX2 kernel as the caller's TSimd says,
 * then adds the bias and scales to centipawns. Both kernels rely on a net that passed CheckNetwork
 * and on Hidden values behind each pointer; Avx2 may be passed only on a processor that has it.
 */
#include "search/strong/nnue/output.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace strong::nnue {

namespace {

std::int32_t OutputSumScalar(const TNetwork& network, const std::int16_t* us, const std::int16_t* them) noexcept {
  const int hidden = network.Hidden;
  const std::int16_t* weights = network.OutputWeights.data();
  // The net's check keeps every partial sum within 32 bits, in any order.
  std::int32_t sum = 0;
  for (int side = 0; side < 2; ++side) {
    const std::int16_t* values = side == 0 ? us : them;
    const std::int16_t* sideWeights = weights + side * hidden;
    for (int i = 0; i < hidden; ++i) {
      const auto clipped = static_cast<std::int16_t>(std::clamp<int>(values[i], 0, network.QA));
      sum += clipped * clipped * sideWeights[i];
    }
  }
  return sum;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::int32_t OutputSumAvx2(const TNetwork& network, const std::int16_t* us,
                                                           const std::int16_t* them) noexcept {
  const int hidden = network.Hidden;
  const std::int16_t* weights = network.OutputWeights.data();
  const __m256i zero = _mm256_setzero_si256();
  const __m256i limit = _mm256_set1_epi16(static_cast<std::int16_t>(network.QA));
  __m256i sums = _mm256_setzero_si256();
  for (int side = 0; side < 2; ++side) {
    const std::int16_t* values = side == 0 ? us : them;
    const std::int16_t* sideWeights = weights + side * hidden;
    // Hidden is a multiple of 16, so whole vectors cover it and no tail loop is needed.
    for (int i = 0; i < hidden; i += 16) {
      const __m256i value = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i));
      const __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sideWeights + i));
      const __m256i clipped = _mm256_min_epi16(_mm256_max_epi16(value, zero), limit);
      // The weight is multiplied in first because c * c can reach 65025, too much for a signed
      // 16-bit lane. For c = 255 and w = -128 the lane holds -32640, and madd widens the second
      // product to -8323200.
      sums = _mm256_add_epi32(sums, _mm256_madd_epi16(_mm256_mullo_epi16(clipped, weight), clipped));
    }
  }
  // Folds eight sums to four, two and one; 0x4E swaps the 64-bit halves and 0xB1 swaps neighbours.
  const __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  const __m128i quarter = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
  return _mm_cvtsi128_si32(_mm_add_epi32(quarter, _mm_shuffle_epi32(quarter, 0xB1)));
}
#endif

}  // namespace

std::int32_t OutputSum(const TNetwork& network, const std::int16_t* us, const std::int16_t* them, TSimd simd) noexcept {
#if defined(__x86_64__)
  if (simd == TSimd::Avx2) return OutputSumAvx2(network, us, them);
#else
  (void)simd;
#endif
  return OutputSumScalar(network, us, them);
}

int OutputLayer(const TNetwork& network, const std::int16_t* us, const std::int16_t* them, TSimd simd) noexcept {
  // With QA 255, QB 64, Scale 400 and no bias, a sum of 4161600 becomes 16320, then 400
  // centipawns; 64 bits hold the product before the division.
  const std::int64_t output = OutputSum(network, us, them, simd) / network.QA + std::int64_t{network.OutputBias};
  return static_cast<int>(output * network.Scale / (network.QA * network.QB));
}

}  // namespace strong::nnue
