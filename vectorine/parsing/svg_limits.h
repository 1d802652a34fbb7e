#pragma once
// Bounds on what one parse accepts, so hostile input costs bounded time and memory.

#include <cstddef>

namespace vectorine::limits {

inline constexpr std::size_t kMaxInputBytes = 8u << 20;
inline constexpr int kMaxNestingDepth = 64;
inline constexpr std::size_t kMaxElements = 50000;
inline constexpr std::size_t kMaxAttributesPerElement = 256;
inline constexpr std::size_t kMaxPathCommands = 100000;
inline constexpr std::size_t kMaxDocumentPoints = 1000000;
// Larger magnitudes (after units) are errors of the value they appear in.
inline constexpr double kMaxCoordinate = 1e7;
// Shapes placed further out than this, after every transform, are dropped.
inline constexpr double kMaxPlacedCoordinate = 1e9;
inline constexpr std::size_t kMaxClassRules = 4096;
inline constexpr std::size_t kMaxSelectorsPerRule = 32;
inline constexpr std::size_t kMaxClassNamesPerAttribute = 64;
inline constexpr std::size_t kMaxGradientStops = 256;
inline constexpr int kMaxGradientLinks = 16;
inline constexpr std::size_t kMaxDashLengths = 8;

}  // namespace vectorine::limits
