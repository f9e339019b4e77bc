// libFuzzer target for the save file reader: any bytes either load or fail with a FormatError.
// A file that loads must survive a write and a read unchanged, and a file the one-pass reader
// of the game's own layout takes must read the same through the general reader. Besides the sanitizers' own
// checks, the heap a read takes on top of what it held before is bounded by a small multiple
// of the input's size: a short hostile file must never make the reader reserve much memory.
// (The reader keeps its parse tables between reads; whichever input grows them pays for it.)

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SAVE_FUZZ_HEAP_CHECK 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "game/persistence/SaveFile.h"

namespace {

// Bytes held by the reader per input byte, plus a fixed allowance for its tables and one
// profile record. Values are 16 bytes and members 24, each needing at least one or three
// input bytes; everything else is smaller.
constexpr size_t kBytesPerInputByte = 64;
constexpr size_t kFixedAllowance = 256 * 1024;

bool counting = false;
size_t live = 0;
size_t peak = 0;
// The largest heap held by one read, and its input's size, printed when the run ends.
size_t worstPeak = 0;
size_t worstInput = 0;

void PrintWorst() {
    std::fprintf(stderr, "save-file-fuzz: largest heap held by one read: %zu bytes, for an input of %zu bytes\n",
                 worstPeak, worstInput);
}

#ifdef SAVE_FUZZ_HEAP_CHECK
void OnMalloc(const volatile void*, size_t size) {
    if (!counting) return;
    live += size;
    if (live > peak) peak = live;
}

void OnFree(const volatile void* p) {
    if (!counting || !p) return;
    size_t size = __sanitizer_get_allocated_size(const_cast<const void*>(p));
    live = size > live ? 0 : live - size;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetConsoleEnabled(false);
#ifdef SAVE_FUZZ_HEAP_CHECK  // the coverage build has no sanitizer allocator to watch
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    std::atexit(PrintWorst);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<game::GameData> loaded;
    live = peak = 0;
    counting = true;
    try {
        loaded = game::SaveFile::Read(std::span(data, size));
    } catch (const game::nrbf::FormatError&) {
    }
    counting = false;
    if (peak > worstPeak) {
        worstPeak = peak;
        worstInput = size;
    }
    if (peak > kFixedAllowance + kBytesPerInputByte * size) {
        std::fprintf(stderr, "the reader held %zu bytes for an input of %zu bytes\n", peak, size);
        std::abort();
    }
    if (auto canonical = game::SaveFile::ReadCanonical(std::span(data, size))) {
        std::string general;
        try {
            general = game::SaveJson::Dump(*game::SaveFile::ReadGraph(std::span(data, size)));
        } catch (const game::nrbf::FormatError& e) {
            std::fprintf(stderr, "the one-pass reader took a file the general reader refuses: %s\n", e.what());
            std::abort();
        }
        if (general != game::SaveJson::Dump(*canonical)) {
            std::fprintf(stderr, "the two readers disagree:\n%s\n%s\n", general.c_str(),
                         game::SaveJson::Dump(*canonical).c_str());
            std::abort();
        }
    }
    if (loaded) {
        std::string dump = game::SaveJson::Dump(*loaded);
        std::string again = game::SaveJson::Dump(*game::SaveFile::Read(game::SaveFile::Write(*loaded)));
        if (again != dump) {
            std::fprintf(stderr, "a loaded file changed on a write and a read:\n%s\n%s\n", dump.c_str(), again.c_str());
            std::abort();
        }
    }
    return 0;
}
