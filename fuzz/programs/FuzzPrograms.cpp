// Feeds arbitrary bytes to the program-file reader under every known layout,
// then reads and writes every field of what was read and runs the upgrades.
// Run: fuzz_programs -max_total_time=60 CORPUS tests/programs/data
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/Ulvar2.h"

using namespace Programs;

namespace {

std::string g_path;

// Fields inside the payload must read; fields beyond it must throw 1 and
// refuse writes. Throwing is slow under the sanitizers, so each buffer
// checks the throw once and the refusal for every field.
void Exercise(CArchive& archive)
{
    const int64_t bits = int64_t(archive.GetPayload().size()) * 8;
    for (int b = 0; b < archive.GetBufferCount(); ++b) {
        const ParamTable& table = archive.GetBufferTable(b);
        bool thrown = false;
        for (int p = 0; p < static_cast<int>(table.size()); ++p) {
            const SParamDesc e = table[static_cast<size_t>(p)];
            if (!e.IsPresent())
                continue;
            if (int64_t(e.m_bitPos) + e.m_width <= bits) {
                const int v = archive.GetParam(b, p);
                archive.GetParamSigned(b, p);
                archive.GetParamUnsigned(b, p);
                archive.SetParam(b, p, v);
                continue;
            }
            if (archive.SetParam(b, p, e.m_default) || archive.SetRawParam(b, p, 0u))
                std::abort();
            if (!thrown) {
                thrown = true;
                try {
                    archive.GetParam(b, p);
                    std::abort();
                } catch (int code) {
                    if (code != 1)
                        std::abort();
                }
            }
        }
    }
    archive.GetVersion();
    archive.IsCrcValid();
    archive.WriteLengthBytes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_path = "/tmp/fuzz_programs_" + std::to_string(getpid()) + ".bin";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FILE* f = std::fopen(g_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    // Built once: construction is the same for every input.
    static const CArchive prototypes[] = {CArchive(tovin4::kFormat),   CArchive(merko5::kFormat),
                                          CArchive(tovin3::kFormatV3), CArchive(tovin3::kFormatV2),
                                          CArchive(merko6::kFormat),   CArchive(ulvar2::kFormat)};
    for (const CArchive& prototype : prototypes) {
        CArchive archive = prototype;
        const int result = archive.ReadFile(g_path);
        if (result != 0 && result != 2)
            std::abort();
        // The upgrades answer true or false; a short payload never throws.
        if (&prototype == &prototypes[5])
            UpgradeUlvar2Program(archive);
        if (&prototype == &prototypes[1])
            UpgradeMerko5Program(archive);
        Exercise(archive);
    }
    SProgramVersion version;
    ReadProgramFileVersion(g_path, version);
    std::remove(g_path.c_str());
    return 0;
}
