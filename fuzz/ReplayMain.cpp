// Runs a fuzz target without libFuzzer: every seed file as it is, then a fixed number of
// deterministic mutations of each (byte flips, truncations, insertions), so the normal
// sanitizer test build exercises each parser briefly on every run.
//
// Runs in a temporary folder of its own (TMPDIR) and fails when the target leaves anything
// in it.
//
// usage: <target>_replay [--mutations N] SEED_DIR...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

struct CRandom {
    uint64_t state;
    uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
};

std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes, CRandom& rnd)
{
    switch (rnd.Below(4)) {
    case 0:  // flip a few bytes
        for (size_t i = 0, n = 1 + rnd.Below(8); i < n && !bytes.empty(); ++i)
            bytes[rnd.Below(bytes.size())] ^= uint8_t(1 + rnd.Below(255));
        break;
    case 1:  // truncate
        bytes.resize(rnd.Below(bytes.size() + 1));
        break;
    case 2:  // insert random bytes
        for (size_t i = 0, n = 1 + rnd.Below(16); i < n; ++i)
            bytes.insert(bytes.begin() + long(rnd.Below(bytes.size() + 1)), uint8_t(rnd.Next()));
        break;
    default:  // overwrite a 32-bit field with an extreme value
        if (bytes.size() >= 4) {
            static const uint32_t extremes[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFu};
            const uint32_t v = extremes[rnd.Below(std::size(extremes))];
            std::memcpy(bytes.data() + rnd.Below(bytes.size() - 3), &v, 4);
        }
        break;
    }
    return bytes;
}

std::string g_tempFolder;

// Registered first, so it runs after the target's own exit handlers.
void CheckTempFolderEmpty()
{
    std::error_code ec;
    bool clean = true;
    for (auto it = std::filesystem::directory_iterator(g_tempFolder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::fprintf(stderr, "left in the temporary folder: %s\n", it->path().filename().c_str());
        clean = false;
    }
    std::filesystem::remove_all(g_tempFolder, ec);
    if (!clean)
        std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vask-replay-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        g_tempFolder = pattern;
        ::setenv("TMPDIR", g_tempFolder.c_str(), 1);
        std::atexit(CheckTempFolderEmpty);
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int mutations = 200;
    std::vector<std::filesystem::path> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
            mutations = std::atoi(argv[++i]);
            continue;
        }
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(argv[i], ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file())
                seeds.push_back(it->path());
    }
    std::sort(seeds.begin(), seeds.end());

    size_t runs = 0;
    const uint8_t empty = 0;
    LLVMFuzzerTestOneInput(&empty, 0);
    ++runs;
    CRandom rnd{0x9E3779B97F4A7C15ull};
    for (const auto& path : seeds) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> seed((std::istreambuf_iterator<char>(in)), {});
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++runs;
        for (int m = 0; m < mutations; ++m) {
            const auto input = Mutate(seed, rnd);
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++runs;
        }
    }
    std::printf("replayed %zu inputs from %zu seeds\n", runs, seeds.size());
    return seeds.empty() ? 1 : 0;
}
