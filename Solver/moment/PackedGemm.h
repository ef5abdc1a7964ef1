#pragma once
// C := C − A·B for column-major matrices with an AVX-512 kernel: the trailing update of the
// blocked factorisations, which is nearly all of their work.
// The installed BLAS may be told (by the environment) to use narrower kernels than the
// processor has; this update runs at the processor's own width whatever the BLAS does.
#include <functional>
#include <vector>

namespace kv::solver {

/// Packed copies of the operands, kept from call to call so that their storage is taken once.
struct GemmWorkspace {
    std::vector<float> a, b;
    std::vector<double> da, db;
};

/// True when this processor runs the packed kernel (AVX-512F); otherwise callers use BLAS.
bool PackedGemmAvailable();

/// C := C − A·B with A m × k (leading dimension lda), B k × n (ldb) and C m × n (ldc),
/// column-major; with `threads` those of the OpenMP team share the blocks of C (small
/// updates stay on the calling thread either way). `aside`, when given, is other work the
/// calling thread does once the operands are packed, while the team's other threads start
/// on the blocks (it must touch neither C nor the operands). Only when PackedGemmAvailable().
void PackedGemmMinus(int m, int n, int k, const float* a, int lda, const float* b, int ldb, float* c, int ldc,
                     GemmWorkspace& work, bool threads = true, const std::function<void()>& aside = {});
void PackedGemmMinus(int m, int n, int k, const double* a, int lda, const double* b, int ldb, double* c, int ldc,
                     GemmWorkspace& work, bool threads = true, const std::function<void()>& aside = {});

} // namespace kv::solver
