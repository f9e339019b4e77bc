#pragma once
// Counts heap allocations made by the benchmark binary (global operator new is replaced in
// AllocationCounter.cpp), so benchmarks can show that a hot path allocates nothing. For hunting
// what allocates: with GRIMFIELD_ALLOC_TRACE=1 set, every allocation made while a
// TraceAllocations is alive prints a backtrace to standard error (addresses in the binary, for
// addr2line; build with -g for names).

#include <cstdint>

namespace bench {
std::uint64_t AllocationCount();

// Marks a region whose allocations are traced when GRIMFIELD_ALLOC_TRACE is set. Main thread only.
class TraceAllocations {
public:
    TraceAllocations();
    ~TraceAllocations();
    TraceAllocations(const TraceAllocations&) = delete;
    TraceAllocations& operator=(const TraceAllocations&) = delete;
};
}  // namespace bench
