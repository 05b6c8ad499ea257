// Which vector code the net's inference runs: chosen once from the processor (the build itself may
// be portable), then handed to the evaluator, whose calls go straight to one kernel or the other.
// The scalar code is the reference that the vector code must equal exactly.
#pragma once

namespace strong::nnue {

enum class TSimd { Scalar, Avx2 };

// AVX2 where the processor has it, else the scalar code.
inline TSimd BestSimd() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? TSimd::Avx2 : TSimd::Scalar;
#else
  return TSimd::Scalar;
#endif
}

inline const char* SimdName(TSimd simd) noexcept { return simd == TSimd::Avx2 ? "AVX2" : "scalar"; }

}  // namespace strong::nnue
