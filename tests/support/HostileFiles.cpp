/*
 * Creates awkward inputs for code that reads files, and measures the largest single allocation
 * made while such code runs. The CHostileFiles constructor makes the files and lists each in
 * m_files with a label. In AddressSanitizer builds, CLargestAllocation has a malloc hook record
 * the maximum while a watcher exists; in other builds Bytes answers -1.
 */
#include "tests/support/HostileFiles.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VASK_WATCH_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested because a compiler without __has_feature could not parse the call in the same condition
// as the defined() test.
#define VASK_WATCH_ALLOCATIONS 1
#endif
#endif

#ifdef VASK_WATCH_ALLOCATIONS
// From the sanitizer runtime's allocator interface (its header is not always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace VaskTest {

namespace {

// header, then a hole up to size: the file takes no disk space beyond its header.
void MakeSparse(const std::filesystem::path& path, const std::vector<unsigned char>& header, off_t size)
{
    // The header comes first; truncate then extends the file, and the bytes after the header read
    // as zeros.
    WriteBytes(path, header);
    if (::truncate(path.c_str(), size) != 0)
        throw std::runtime_error("truncate failed: " + path.string());
}

}  // namespace

CHostileFiles::CHostileFiles(const std::vector<unsigned char>& header, const std::vector<unsigned char>& sizeField,
                             const std::string& ext)
{
    const auto dir = m_dir / ("folder" + ext);
    std::filesystem::create_directory(dir);
    m_files.push_back({"directory", dir});
    const auto fifo = m_dir / ("fifo" + ext);
    // Opening a fifo for reading normally blocks until a writer opens it, and here none does.
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed: " + fifo.string());
    m_files.push_back({"fifo without writer", fifo});
    const auto big = m_dir / ("sparse4g" + ext);
    // 4294967296 bytes is one more than 32 bits can hold, so a size cut to 32 bits becomes 0.
    MakeSparse(big, header, off_t(4) << 30);
    m_files.push_back({"sparse 4 GiB", big});
    const auto three = m_dir / ("sparse3g" + ext);
    // 3221225472 fits an unsigned 32-bit number but turns negative in a signed one. The cast comes
    // before the shift because an int would overflow.
    MakeSparse(three, header, off_t(3) << 30);
    m_files.push_back({"sparse 3 GiB", three});
    if (!sizeField.empty()) {
        const auto lying = m_dir / ("size-field" + ext);
        WriteBytes(lying, sizeField);
        m_files.push_back({"size field 0xFFFFFFFF", lying});
    }
}

#ifdef VASK_WATCH_ALLOCATIONS
namespace {

std::atomic<int> g_watchers{0};
std::atomic<size_t> g_largest{0};

void OnMalloc(const volatile void*, size_t size)
{
    // The hook stays installed for good, so this test ignores allocations made while nobody
    // watches.
    if (g_watchers.load(std::memory_order_relaxed) == 0)
        return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen. If this thread brings 300 and another has just stored 500,
    // the loop ends and 500 stays.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void*) {}

}  // namespace

CLargestAllocation::CLargestAllocation()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    (void)installed;
    // The maximum is shared: a second watcher made while the first lives restarts it for both.
    g_largest = 0;
    ++g_watchers;
}

CLargestAllocation::~CLargestAllocation()
{
    --g_watchers;
}

long long CLargestAllocation::Bytes() const
{
    return static_cast<long long>(g_largest.load());
}
#else
CLargestAllocation::CLargestAllocation() = default;
CLargestAllocation::~CLargestAllocation() = default;
long long CLargestAllocation::Bytes() const
{
    // No allocation has a negative size, so a test can tell "not measured" from a small result.
    return -1;
}
#endif

}  // namespace VaskTest
