// The counting operator new and the allocation tracer.
#include "bench/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_allocations{0};
// Traced regions open, and whether a trace is being printed (its own allocations go untraced).
int g_tracing = 0;
thread_local bool t_inTrace = false;

bool TraceWanted() {
    static const bool wanted = [] {
        const char* v = std::getenv("GRIMFIELD_ALLOC_TRACE");
        return v && *v && *v != '0';
    }();
    return wanted;
}

void Trace(std::size_t size) {
    t_inTrace = true;
    void* frames[32];
    const int n = backtrace(frames, 32);
    char line[64];
    const int len = std::snprintf(line, sizeof line, "-- allocation of %zu bytes\n", size);
    if (len > 0) (void)!write(STDERR_FILENO, line, static_cast<size_t>(len));
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    t_inTrace = false;
}
}  // namespace

namespace bench {
std::uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

TraceAllocations::TraceAllocations() {
    if (!TraceWanted()) return;
    // backtrace() loads its unwinder on first use, which allocates: do that outside the region.
    static const bool warmed = [] {
        void* frames[2];
        return backtrace(frames, 2) > 0;
    }();
    (void)warmed;
    ++g_tracing;
}

TraceAllocations::~TraceAllocations() {
    if (TraceWanted()) --g_tracing;
}
}  // namespace bench

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_tracing > 0 && !t_inTrace) Trace(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
