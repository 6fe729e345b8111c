// Feeds arbitrary bytes, from memory, to the program-file reader under every known layout,
// then reads and writes every field of what was read and runs the upgrades.
// Run: fuzz_programs -max_total_time=60 CORPUS tests/programs/data
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <streambuf>

#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/Ulvar2.h"

using namespace Programs;

namespace {

// A read-only, seekable stream buffer over the input: ReadFile's reader without a file.
class CMemoryBuffer : public std::streambuf {
public:
    CMemoryBuffer(const uint8_t* data, size_t size)
    {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
        const off_type to = base + off;
        if (to < 0 || to > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + to, egptr());
        return pos_type(to);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

// Fields inside the payload must read; fields beyond it must throw 1 and
// refuse writes. Throwing is slow under the sanitizers, so each buffer
// checks the throw once. Fields touching the payload's end are always
// exercised; of the rest, every kStride-th from a phase the input picks, so
// successive inputs cover them all at a fraction of the cost.
constexpr size_t kStride = 4;

void Exercise(CArchive& archive, size_t phase)
{
    const int64_t bits = int64_t(archive.GetPayload().size()) * 8;
    for (int b = 0; b < archive.GetBufferCount(); ++b) {
        const ParamTable& table = archive.GetBufferTable(b);
        bool thrown = false;
        for (int p = 0; p < static_cast<int>(table.size()); ++p) {
            const SParamDesc e = table[static_cast<size_t>(p)];
            if (!e.IsPresent())
                continue;
            const int64_t end = int64_t(e.m_bitPos) + e.m_width;
            const bool atEdge = end > bits - 64 && int64_t(e.m_bitPos) < bits + 64;
            if (!atEdge && size_t(p) % kStride != phase && (thrown || end <= bits))
                continue;
            if (end <= bits) {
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once: construction is the same for every input.
    static const CArchive prototypes[] = {CArchive(tovin4::kFormat),   CArchive(merko5::kFormat),
                                          CArchive(tovin3::kFormatV3), CArchive(tovin3::kFormatV2),
                                          CArchive(merko6::kFormat),   CArchive(ulvar2::kFormat)};
    // Each input starts from a fresh copy; assigning over the last input's archive
    // reuses its storage.
    static CArchive archives[] = {prototypes[0], prototypes[1], prototypes[2],
                                  prototypes[3], prototypes[4], prototypes[5]};
    for (const CArchive& prototype : prototypes) {
        CArchive& archive = archives[&prototype - prototypes];
        archive = prototype;
        CMemoryBuffer buffer(data, size);
        std::istream in(&buffer);
        const int result = archive.Read(in);
        if (result != 0 && result != 2)
            std::abort();
        // The upgrades answer true or false; a short payload never throws.
        if (&prototype == &prototypes[5])
            UpgradeUlvar2Program(archive);
        if (&prototype == &prototypes[1])
            UpgradeMerko5Program(archive);
        Exercise(archive, (size + (size ? data[size / 2] : 0u)) % kStride);
    }
    CMemoryBuffer buffer(data, size);
    std::istream in(&buffer);
    SProgramVersion version;
    ReadProgramFileVersion(in, version);
    return 0;
}
