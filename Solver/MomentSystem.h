#pragma once
// The linear system of the moment method: one unknown per component of the magnetisation
// of a magnetic constant element, one per face of a magnetic compound element.
#include <vector>

namespace kv::solver {

struct MomentSystem {
    int n = 0;                       ///< number of unknowns N
    std::vector<double> matrix;      ///< N×N coefficients, column-major: a(i,j) = matrix[i + j*N]
    std::vector<double> rhs;         ///< [0..N-1] right-hand side (source field, tesla)
    std::vector<double> solution;    ///< [0..N-1]
    std::vector<double> correction;  ///< [0..N-1] Newton correction of the non-linear solve
    /// Per element [1..elementCount]: index (0-based) of its first unknown, -1 when it has none.
    std::vector<int> firstUnknown;

    /// Sizes every array for `unknowns` unknowns and `elements` elements (all zero).
    void allocate(int unknowns, int elements)
    {
        n = unknowns;
        const auto nn = static_cast<std::size_t>(unknowns);
        matrix.assign(nn * nn, 0.0);
        rhs.assign(nn, 0.0);
        solution.assign(nn, 0.0);
        correction.assign(nn, 0.0);
        firstUnknown.assign(static_cast<std::size_t>(elements) + 1, -1);
    }
};

} // namespace kv::solver
