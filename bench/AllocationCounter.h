#pragma once
// Counts heap allocations made by the benchmark binary (global operator new is replaced in
// AllocationCounter.cpp), so benchmarks can show that a hot path allocates nothing.

#include <cstdint>

namespace bench {
std::uint64_t AllocationCount();
}
