// Archives of one format share one read-only layout and start from one prototype
// payload: what every archive sees must be what a private build gives, and a change
// to one archive's layout must reach no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "programs/Archive.h"
#include "programs/Descriptors.h"
#include "programs/Ulvar2.h"

using namespace Programs;

namespace {

struct SSharingCase {
    const char* name;
    const ProgramFormatDescriptor* format;
};

const SSharingCase kSharingFormats[] = {
    {"tovin4", &tovin4::kProgramFormat}, {"merko5", &merko5::kProgramFormat},
    {"tovin3", &tovin3::kProgramFormat}, {"tovin3v2", &tovin3v2::kProgramFormat},
    {"merko6", &merko6::kProgramFormat}, {"ulvar2", &ulvar2::kProgramFormat},
};

ProgramFormatDescriptor PrivateLayout(const ProgramFormatDescriptor& format)
{
    ProgramFormatDescriptor copy = format;
    copy.m_sharedLayout = false;
    return copy;
}

void ExpectSameTables(const CArchive& a, const CArchive& b, const char* name)
{
    ASSERT_EQ(a.GetBufferCount(), b.GetBufferCount()) << name;
    for (int buffer = 0; buffer < a.GetBufferCount(); ++buffer)
        EXPECT_EQ(a.GetBufferTable(buffer), b.GetBufferTable(buffer)) << name << " buffer " << buffer;
}

}  // namespace

TEST(ArchiveSharing, SharedArchivesEqualPrivateBuilds)
{
    for (const SSharingCase& c : kSharingFormats) {
        ASSERT_TRUE(c.format->m_sharedLayout) << c.name;
        const CArchive built(PrivateLayout(*c.format));
        for (int round = 0; round < 2; ++round) {  // the prototype's maker, then a sharer
            const CArchive shared(*c.format);
            EXPECT_EQ(built.GetPayload(), shared.GetPayload()) << c.name;
            ExpectSameTables(built, shared, c.name);
        }
        // Another version of the same builder has its own prototype payload.
        ProgramFormatDescriptor other = *c.format;
        other.m_version = SProgramVersion(9, 42);
        EXPECT_EQ(CArchive(other).GetPayload(), CArchive(PrivateLayout(other)).GetPayload()) << c.name;
        EXPECT_EQ(SProgramVersion(9, 42), CArchive(other).GetVersion()) << c.name;
    }
}

// A table changed through one archive (as a layout builder or an edit does) leaves the
// archives it was copied from and every later archive as they were.
TEST(ArchiveSharing, ChangingOneLayoutLeavesTheOthers)
{
    const ProgramFormatDescriptor& format = ulvar2::kProgramFormat;
    const CArchive before(format);
    const int buffer = ulvar2::SynA;
    const int param = ulvar2::Edt_Syn_kVibDly;
    const SParamDesc entry = CArchive::GetParamEntry(before.GetBufferTable(buffer), param);
    ASSERT_TRUE(entry.IsPresent());

    CArchive changed(format);
    const CArchive copied = changed;
    CArchive::GetParamEntry(changed.GetBufferTable(buffer), param).m_max = entry.m_min;
    CArchive::GetParamEntry(changed.GetBufferTable(buffer + 100), 3) = {16, 8, 0, 0, 0, 255, 0};
    EXPECT_FALSE(changed.SetParam(buffer, param, entry.m_max));
    EXPECT_EQ(buffer + 101, changed.GetBufferCount());

    const CArchive after(format);
    for (const CArchive* a : {&before, &copied, &after}) {
        EXPECT_EQ(entry, CArchive::GetParamEntry(a->GetBufferTable(buffer), param));
        EXPECT_EQ(before.GetBufferCount(), a->GetBufferCount());
    }
    CArchive edited = copied;
    EXPECT_TRUE(edited.SetParam(buffer, param, entry.m_max));
    EXPECT_EQ(entry.m_max, edited.GetParam(buffer, param));
    EXPECT_EQ(CArchive(PrivateLayout(format)).GetPayload(), after.GetPayload());
}

// A moved-from archive holds the empty layout: reads throw, writes refuse, and it
// takes a new layout when one is assigned.
TEST(ArchiveSharing, MovedFromArchiveIsEmptyAndReusable)
{
    CArchive source(merko6::kProgramFormat);
    const CArchive moved = std::move(source);
    EXPECT_GT(moved.GetBufferCount(), 0);
    EXPECT_EQ(0, source.GetBufferCount());  // NOLINT(bugprone-use-after-move)
    EXPECT_THROW(source.GetParam(0, 0), int);
    EXPECT_FALSE(source.SetParam(0, 0, 0));
    CArchive assigned(merko5::kProgramFormat);
    source = std::move(assigned);
    EXPECT_EQ(0, assigned.GetBufferCount());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(CArchive(merko5::kProgramFormat).GetPayload(), source.GetPayload());
    source = moved;
    ExpectSameTables(moved, source, "merko6");
}

// The first archives of a format made on several threads at once all come out whole.
TEST(ArchiveSharing, ArchivesBuiltOnManyThreadsAgree)
{
    ProgramFormatDescriptor fresh = tovin3::kProgramFormat;
    fresh.m_version = SProgramVersion(3, 77);  // a prototype no other test has made
    const std::vector<uint8_t> want = CArchive(PrivateLayout(fresh)).GetPayload();
    std::vector<std::vector<uint8_t>> got(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const CArchive a(fresh);
                got[t] = a.GetPayload();
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<uint8_t>& payload : got)
        EXPECT_EQ(want, payload);
}

namespace {

// A read's value, or nothing when it throws.
template <class F>
std::optional<int> ReadOrNothing(F read)
{
    try {
        return read();
    } catch (int) {
        return std::nullopt;
    }
}

// Every read kind of (buffer, param) on both archives, and whether they agree.
template <class W>
void ExpectSameReads(const CArchive& a, const CArchive& b, int buffer, int param, W where)
{
    EXPECT_EQ(ReadOrNothing([&] { return a.GetParam(buffer, param); }),
              ReadOrNothing([&] { return b.GetParam(buffer, param); }))
        << where();
    EXPECT_EQ(ReadOrNothing([&] { return a.GetParamSigned(buffer, param); }),
              ReadOrNothing([&] { return b.GetParamSigned(buffer, param); }))
        << where();
    EXPECT_EQ(ReadOrNothing([&] { return a.GetParamUnsigned(buffer, param); }),
              ReadOrNothing([&] { return b.GetParamUnsigned(buffer, param); }))
        << where();
}

}  // namespace

// Parameter access through a shared layout (its compact entries) against a private
// build of the same format (the full entries), for both signedness rules: writes of
// values in and just out of range, reads of every kind, numbers outside the tables,
// and a payload cut short so that the last fields leave it.
TEST(ArchiveSharing, FieldAccessAgreesWithAPrivateLayout)
{
    for (const SSharingCase& c : kSharingFormats)
        for (const int neverSigned : {0, 1}) {
            ProgramFormatDescriptor format = *c.format;
            format.m_neverSigned = neverSigned;
            CArchive shared(format), own(PrivateLayout(format));
            const CArchive& layout = own;  // the const lookups, which never grow a table
            uint32_t seed = 99;
            for (const bool cut : {false, true}) {
                if (cut) {
                    // The last fields leave the payload; those before them lose their 8-byte window.
                    const size_t kept = shared.GetPayload().size() - 12;
                    shared.GetPayload().resize(kept);
                    own.GetPayload().resize(kept);
                }
                const int buffers = layout.GetBufferCount();
                for (int buffer = -1; buffer <= buffers; ++buffer) {
                    const int count = static_cast<int>(layout.GetBufferTable(buffer).size());
                    for (int param = -1; param <= count; ++param) {
                        const auto where = [&] {
                            return std::string(c.name) + " neverSigned " + std::to_string(neverSigned) +
                                   (cut ? " cut" : "") + " buffer " + std::to_string(buffer) + " param " +
                                   std::to_string(param);
                        };
                        const SParamDesc e = CArchive::GetParamEntry(layout.GetBufferTable(buffer), param);
                        // Most numbers are absent: a sample of them is enough (each read throws).
                        if (!e.IsPresent() && param % 16 != 0 && param != count)
                            continue;
                        seed = seed * 1664525u + 1013904223u;
                        const int64_t span = int64_t(e.m_max) - e.m_min + 5;
                        const int value = static_cast<int>(
                            std::clamp<int64_t>(int64_t(e.m_min) - 2 + int64_t(seed >> 8) % span, INT32_MIN, INT32_MAX));
                        // A write outside the tables enters the number (a layout change): reads only.
                        const bool inside = buffer >= 0 && buffer < buffers && param >= 0 && param < count;
                        if (inside) {
                            ASSERT_EQ(shared.SetParam(buffer, param, value), own.SetParam(buffer, param, value))
                                << where();
                        }
                        ExpectSameReads(shared, own, buffer, param, where);
                    }
                }
                ASSERT_EQ(shared.GetPayload(), own.GetPayload()) << c.name << " " << neverSigned;
                ASSERT_EQ(buffers, layout.GetBufferCount()) << c.name;
            }
        }
}
