// The net's output layer: the squared clipped ReLU of both perspectives' accumulators, weighted
// and summed into one number (network.h gives the formula).
//
// The vector code squares as c * (c * w): the product c * w is exact in 16 bits because the net
// was checked for |w| * QA <= 32767 when it was read, and the pairs' sums are exact in 32 bits;
// all sums wrap alike in both codes, and the net's check keeps the true sum within 32 bits, so the
// two codes agree to the last bit.
#pragma once
#include <cstdint>

#include "search/strong/nnue/network.h"
#include "search/strong/nnue/simd.h"

namespace strong::nnue {

// sum_i c_us[i]^2 * w[i] + c_them[i]^2 * w[Hidden + i], c = clamp(acc, 0, QA).
std::int32_t OutputSum(const TNetwork& network, const std::int16_t* us, const std::int16_t* them, TSimd simd) noexcept;

// The evaluation in centipawns from the side to move's view of the accumulators of the side to
// move (us) and of the other side (them).
int OutputLayer(const TNetwork& network, const std::int16_t* us, const std::int16_t* them, TSimd simd) noexcept;

}  // namespace strong::nnue
