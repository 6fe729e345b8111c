// Feeds arbitrary bytes, from memory, to the program-file reader under every known layout,
// then reads and writes every field of what was read and runs the upgrades; then, from a
// scratch file, through every conversion route.
// Run: fuzz_programs -max_total_time=60 CORPUS tests/programs/data
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <streambuf>
#include <vector>

#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/Ulvar2.h"
#include "programs/convert/ProgramConversion.h"
#include "FuzzScratch.h"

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
// checks the throw once, on its first field (in table order) beyond the
// payload. Fields touching the payload's end are always exercised; of the
// rest, every kStride-th from a phase the input picks, so successive inputs
// cover them all at a fraction of the cost. The fields of each buffer are
// indexed once per layout so that an input visits only the ones it exercises.
constexpr size_t kStride = 4;
constexpr int64_t kEdge = 64;

struct SField {
    int m_param = 0;
    int64_t m_pos = 0;
    int64_t m_end = 0;
    int m_default = 0;
};

struct SBufferIndex {
    std::vector<SField> m_fields;         // present fields in table order
    std::vector<int64_t> m_endSoFar;      // highest end among m_fields[0..i]
    std::vector<SField> m_byPos;          // the same, by position
    int64_t m_widest = 0;
    std::vector<SField> m_phase[kStride]; // by parameter number modulo kStride
};

std::vector<SBufferIndex> IndexLayout(const CArchive& archive)
{
    std::vector<SBufferIndex> index(static_cast<size_t>(archive.GetBufferCount()));
    for (int b = 0; b < archive.GetBufferCount(); ++b) {
        SBufferIndex& bi = index[static_cast<size_t>(b)];
        const ParamTable& table = archive.GetBufferTable(b);
        for (int p = 0; p < static_cast<int>(table.size()); ++p) {
            const SParamDesc& e = table[static_cast<size_t>(p)];
            if (!e.IsPresent())
                continue;
            const SField f{p, e.m_bitPos, int64_t(e.m_bitPos) + e.m_width, e.m_default};
            bi.m_fields.push_back(f);
            bi.m_endSoFar.push_back(std::max(bi.m_endSoFar.empty() ? f.m_end : bi.m_endSoFar.back(), f.m_end));
            bi.m_phase[size_t(p) % kStride].push_back(f);
            bi.m_widest = std::max(bi.m_widest, f.m_end - f.m_pos);
        }
        bi.m_byPos = bi.m_fields;
        std::stable_sort(bi.m_byPos.begin(), bi.m_byPos.end(),
                         [](const SField& x, const SField& y) { return x.m_pos < y.m_pos; });
    }
    return index;
}

void ExerciseField(CArchive& archive, int b, const SField& f, int64_t bits, bool checkThrow)
{
    if (f.m_end <= bits) {
        const int v = archive.GetParam(b, f.m_param);
        archive.GetParamSigned(b, f.m_param);
        archive.GetParamUnsigned(b, f.m_param);
        archive.SetParam(b, f.m_param, v);
        return;
    }
    if (archive.SetParam(b, f.m_param, f.m_default) || archive.SetRawParam(b, f.m_param, 0u))
        std::abort();
    if (checkThrow) {
        try {
            archive.GetParam(b, f.m_param);
            std::abort();
        } catch (int code) {
            if (code != 1)
                std::abort();
        }
    }
}

void Exercise(CArchive& archive, const std::vector<SBufferIndex>& index, size_t phase)
{
    const int64_t bits = int64_t(archive.GetPayload().size()) * 8;
    for (size_t b = 0; b < index.size(); ++b) {
        const SBufferIndex& bi = index[b];
        const int buffer = static_cast<int>(b);
        // The first field in table order that ends beyond the payload.
        const auto beyond = std::upper_bound(bi.m_endSoFar.begin(), bi.m_endSoFar.end(), bits);
        if (beyond != bi.m_endSoFar.end())
            ExerciseField(archive, buffer, bi.m_fields[size_t(beyond - bi.m_endSoFar.begin())], bits, true);
        // Fields near the payload's end.
        const int64_t from = bits - kEdge - bi.m_widest;
        auto it = std::lower_bound(bi.m_byPos.begin(), bi.m_byPos.end(), from,
                                   [](const SField& f, int64_t pos) { return f.m_pos < pos; });
        for (; it != bi.m_byPos.end() && it->m_pos < bits + kEdge; ++it)
            if (it->m_end > bits - kEdge)
                ExerciseField(archive, buffer, *it, bits, false);
        for (const SField& f : bi.m_phase[phase])
            ExerciseField(archive, buffer, f, bits, false);
    }
    archive.GetVersion();
    archive.IsCrcValid();
    archive.WriteLengthBytes();
}

// The input as a program file of each source type, converted along each route: only the
// documented answers, and a target file exactly when the conversion succeeded.
void ConvertAlongRoutes(const uint8_t* data, size_t size)
{
    for (const SConversionRoute& route : GetConversionRoutes()) {
        const std::string source = FuzzScratch::Path(std::string("in.") + route.m_sourceExt);
        const std::string target = FuzzScratch::Path(std::string("out.") + route.m_targetExt);
        {
            std::ofstream out(source, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        std::error_code ec;
        std::filesystem::remove(target, ec);
        programConverter::SProgramReport report("in");
        const int code = ConvertProgramFile(target, source, report, static_cast<int>(size % 2));
        if (code != 0 && code != 1 && code != 3 && code != 4 && code != 5)
            std::abort();
        if ((code <= 1) != std::filesystem::exists(target))
            std::abort();
    }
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
    static const std::vector<SBufferIndex> indexes[] = {IndexLayout(prototypes[0]), IndexLayout(prototypes[1]),
                                                        IndexLayout(prototypes[2]), IndexLayout(prototypes[3]),
                                                        IndexLayout(prototypes[4]), IndexLayout(prototypes[5])};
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
        Exercise(archive, indexes[&prototype - prototypes], (size + (size ? data[size / 2] : 0u)) % kStride);
    }
    CMemoryBuffer buffer(data, size);
    std::istream in(&buffer);
    SProgramVersion version;
    ReadProgramFileVersion(in, version);
    ConvertAlongRoutes(data, size);
    return 0;
}
