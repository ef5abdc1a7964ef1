#pragma once
// The field library's one entry, BCAL: the field of a packed model at a list of points.
//
// Every argument is passed by reference: a count, or the first element of an array. Arrays
// are 1-based in the caller's numbering and hold exactly the extent their count gives
// (NP nodes, NE elements, NC groups, NM materials, NS planes, NPT points); two-dimensional
// arrays run with the first index fastest (elementNodes: slots 1..8 of element 1, then of
// element 2, ...; faceCharge: faces 1..6 of element 1, then of element 2, ...). Integers are
// 32-bit except materialKind (16-bit); reals are doubles; lengths in metres.
//
// On return pointX/Y/Z hold μ0·H in tesla at each point (multiply by 1/μ0 for A/m). Nothing
// else the caller passed is written. Each call stands alone: the model is rebuilt from the
// arguments on every call and nothing is kept afterwards, so calls may even overlap from
// different threads.
//
// A request the library cannot evaluate (negative counts; a node number an element uses that
// no node bears; a negative node number; a group outside 1..NC for a volume element whose
// material kind is 1 or more; a zero plane normal; more symmetry planes than the image
// tables hold; memory exhausted) leaves the three point arrays as they were and returns. A
// material number outside 1..NM counts as material kind 0: its element adds no field.
// BCAL never ends the calling process and starts no thread.
#include <cstdint>

extern "C" {

void BCAL(const std::int32_t* nodeCount,     // 1  NP
          const std::int32_t* elementCount,  // 2  NE
          const std::int32_t* groupCount,    // 3  NC, highest group number
          const std::int32_t* materialCount, // 4  NM, highest material number
          const std::int32_t* planeCount,    // 5  NS; 0 = no symmetry
          const std::int32_t* nodeNumber,    // 6  [NP]
          const double* nodeX,               // 7  [NP], m
          const double* nodeY,               // 8
          const double* nodeZ,               // 9
          const std::int32_t* elementMaterial, // 10 [NE]
          const std::int32_t* elementGroup,    // 11 [NE]
          const std::int32_t* elementType,     // 12 [NE] ElementType
          const std::int32_t* elementNodes,    // 13 [8, NE] node numbers, 0 in unused slots
          const double* elementCentreX,        // 14 [NE] copied; replaced by the centroid
          const double* elementCentreY,        // 15
          const double* elementCentreZ,        // 16
          const double* groupCurrentX,         // 17 [NC], A/m²
          const double* groupCurrentY,         // 18
          const double* groupCurrentZ,         // 19
          const std::int32_t* planeNumber,     // 20 [NS] caller's slot numbers, not used
          const std::int32_t* planeType,       // 21 [NS] 0 symmetric, 1 antisymmetric
          const double* planePointX,           // 22 [NS], m
          const double* planePointY,           // 23
          const double* planePointZ,           // 24
          const double* planeNormalX,          // 25 [NS] unit normal, used as passed
          const double* planeNormalY,          // 26
          const double* planeNormalZ,          // 27
          const double* momentX,               // 28 [NE] μ0·M, T
          const double* momentY,               // 29
          const double* momentZ,               // 30
          const double* faceCharge,            // 31 [6, NE] μ0·σ, T
          const std::int16_t* materialKind,    // 32 [NM] MaterialKind of material 1..NM
          const std::int32_t* pointCount,      // 33 NPT; 0 returns at once
          double* pointX,                      // 34 [NPT] in: point, m; out: μ0·Hx, T
          double* pointY,                      // 35
          double* pointZ);                     // 36

} // extern "C"

/// The entry's type, for callers that bind it at run time (dlsym(handle, "BCAL")).
using BcalEntry = decltype(&BCAL);
