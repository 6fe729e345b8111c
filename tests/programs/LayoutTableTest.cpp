// The layout validator finds each kind of fault in a small set of tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "programs/LayoutTable.h"

using namespace Programs;

namespace {

// Two parameters and the fill, one list over two sections.
struct STables {
    std::vector<SLayoutRow> rows = {
        {0, "A_first", 0, 4, false, 0, 0, 15, 3},
        {1, "B_second", 4, 4, true, 0, -8, 7, -1},
        {2, "XXX_Reserved", 8, 40, false, 0, 0, 0, 0},
    };
    SLayoutList list{"pair", true, {}};
    // Both sections point at this object's own list, so a copied STables would still refer to the
    // list of the original.
    std::vector<SLayoutSection> sections = {{"One", 40, &list}, {"Two", 96, &list}};
    SLayoutTables tables{{}, 3, 6, 18, "XXX_Reserved"};

    // Copies the rows and sections into the tables on each call, so changes made by a case count
    // at the next call.
    const SLayoutTables& Get()
    {
        list.m_rows = rows;
        tables.m_sections = sections;
        return tables;
    }
};

// The layout builder captures nothing and finds its tables here. The STables last given to
// FormatOf must outlive each use of the descriptor.
STables* g_current = nullptr;

ProgramFormatDescriptor FormatOf(STables& t)
{
    g_current = &t;
    ProgramFormatDescriptor f;
    f.m_buildLayout = [](CArchive& a) { BuildLayoutFromTables(g_current->Get(), a); };
    return f;
}

bool Mentions(const std::vector<std::string>& problems, const std::string& text)
{
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

}  // namespace

TEST(LayoutTable, SoundTablesPassAndBuild)
{
    STables t;
    const std::vector<std::string> problems = ValidateLayout(t.Get(), FormatOf(t));
    // The message is evaluated on failure alone, when the list has a first element.
    EXPECT_TRUE(problems.empty()) << problems.front();
    const CArchive a(FormatOf(t));
    EXPECT_EQ(-1, a.GetParam(1, 1));
    EXPECT_EQ(6, a.GetPayload()[4]);
    EXPECT_EQ("Two", LayoutBufferName(t.Get(), 1));
    EXPECT_EQ("Unknown_Buffer", LayoutBufferName(t.Get(), 2));
    EXPECT_EQ("B_second", LookUpParamName(LayoutParamNames(t.Get()), 1));
    EXPECT_EQ("Unknown_Parameter", LookUpParamName(LayoutParamNames(t.Get()), 3));
}

TEST(LayoutTable, EachFaultIsReported)
{
    struct SCase {
        const char* name;
        void (*spoil)(STables&);
        const char* report;
    };
    // Each case spoils one value. A maximum of 8 exceeds the 7 that four signed bits hold, and a
    // start at bit 88 leaves no byte after section One. One change may cause further reports, so
    // Mentions looks for the text in any of them.
    const SCase cases[] = {
        {"gap", [](STables& t) { t.rows[1].m_bit = 5; }, "gap"},
        {"overlap", [](STables& t) { t.rows[1].m_bit = 3; }, "overlap"},
        {"first section elsewhere", [](STables& t) { t.sections[0].m_firstBit = 48; }, "starts at bit"},
        {"no length byte between", [](STables& t) { t.sections[1].m_firstBit = 88; }, "starts at bit"},
        {"names out of order", [](STables& t) { t.rows[0].m_name = "C_first"; }, "out of order"},
        {"default out of range", [](STables& t) { t.rows[0].m_default = 16; }, "default out of range"},
        {"range wider than the field", [](STables& t) { t.rows[1].m_max = 8; }, "does not fit"},
        {"wide field that is not the fill", [](STables& t) { t.rows[2].m_max = 1; }, "width"},
        {"entry count", [](STables& t) { t.tables.m_entryCount = 5; }, "entry count"},
        {"parameter count", [](STables& t) { t.tables.m_paramCount = 4; }, "stands in 0 lists"},
        {"payload size", [](STables& t) { t.tables.m_payloadBytes = 17; }, "payload of 18"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        STables t;
        c.spoil(t);
        const std::vector<std::string> problems = ValidateLayout(t.Get(), FormatOf(t));
        EXPECT_TRUE(Mentions(problems, c.report)) << (problems.empty() ? "none" : problems.front());
    }
}
