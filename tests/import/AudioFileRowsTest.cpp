// The audio file list's row logic without a window: sorting by name, the row texts, the
// prefix search and the type-ahead decision on a fixed clock.
#include <gtest/gtest.h>

#include <map>

#include "import/AudioFileRows.h"

using namespace AudioFileRows;

namespace {

// Names by id; an id missing from the map names no media file.
class CNames : public INames {
public:
    // An unknown id answers false and leaves name as it was, which is how the tests make a row
    // whose media file is missing.
    bool GetFileName(int32_t id, wxString& name) const override
    {
        const auto it = m_names.find(id);
        if (it == m_names.end())
            return false;
        name = it->second;
        return true;
    }
    // Only the presence of the id counts: an entry of {7, false} would disable 7 as well.
    bool IsEnabled(int32_t id) const override { return !m_disabled.count(id); }
    std::map<int32_t, wxString> m_names;
    std::map<int32_t, bool> m_disabled;
};

// Reads column 0 from top to bottom, so one comparison checks both the order and the text; a
// missing file shows as an empty string.
std::vector<wxString> Shown(const SRows& rows, const INames& names)
{
    std::vector<wxString> out;
    for (long row = 0; row < long(rows.Size()); ++row)
        out.push_back(RowText(rows, row, 0, names));
    return out;
}

}  // namespace

TEST(AudioFileRows, SortIgnoresCaseAndPutsMissingFilesLast)
{
    CNames names;
    names.m_names = {{1, "B.wav"}, {2, "a.wav"}, {3, "c.wav"}, {5, "A2.wav"}};
    SRows rows;
    rows.Reset({1, 4, 2, 3, 5});  // 4 names no media file
    // Ignoring case, a.wav comes before A2.wav because '.' sorts before '2'. Descending turns
    // round the four named rows only, and the missing one stays at the end.
    SortByName(rows, false, names);
    EXPECT_EQ((std::vector<wxString>{"a.wav", "A2.wav", "B.wav", "c.wav", ""}), Shown(rows, names));
    SortByName(rows, true, names);
    EXPECT_EQ((std::vector<wxString>{"c.wav", "B.wav", "A2.wav", "a.wav", ""}), Shown(rows, names));
    EXPECT_EQ(4, rows.IdAt(4)) << "the missing row keeps its stored id";
}

TEST(AudioFileRows, Texts)
{
    CNames names;
    names.m_names = {{7, "kick.wav"}, {8, "snare.wav"}};
    names.m_disabled = {{7, true}};
    SRows rows;
    rows.Reset({7, 8, 9});
    struct SCase {
        long row, column;
        const char* text;
    };
    // Row 2 exists but its id 9 has no name, so its text is empty; rows 3 and -1 lie outside the
    // list and give an error text instead. The parentheses mark the disabled file.
    const SCase cases[] = {
        {0, 0, "(kick.wav)"}, {1, 0, "snare.wav"},          {1, 1, "0 KB"},
        {1, 2, "Error: Invalid column"}, {2, 0, ""},        {3, 0, "Error: Invalid item"},
        {-1, 0, "Error: Invalid item"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.text, RowText(rows, c.row, c.column, names)) << c.row << "," << c.column;
}

TEST(AudioFileRows, FindByPrefixWrapsAndSkipsMissingFiles)
{
    CNames names;
    names.m_names = {{1, "bass.wav"}, {2, "bell.wav"}, {3, "drum.wav"}};
    SRows rows;
    rows.Reset({1, 4, 2, 3});
    // The number is the row the search starts from, and that row itself can match. From row 3,
    // "ba" passes drum.wav and wraps round to bass.wav.
    EXPECT_EQ(0, FindItemByPrefix(rows, "B", 0, names));
    EXPECT_EQ(2, FindItemByPrefix(rows, "b", 1, names)) << "the missing row is skipped";
    EXPECT_EQ(0, FindItemByPrefix(rows, "ba", 3, names)) << "wraps to row 0";
    EXPECT_EQ(-1, FindItemByPrefix(rows, "x", 0, names));
    // A prefix longer than the name must not match.
    EXPECT_EQ(-1, FindItemByPrefix(rows, "bass.wav.long", 0, names));
    EXPECT_EQ(-1, FindItemByPrefix(SRows(), "b", 0, names));
}

// bass, bell and drum on a fixed clock: each step types a key at a time with the row selected
// before it, and expects the row found and the bell.
TEST(AudioFileRows, TypeAhead)
{
    CNames names;
    names.m_names = {{1, "bass.wav"}, {2, "bell.wav"}, {3, "drum.wav"}};
    SRows rows;
    rows.Reset({1, 2, 3});
    struct SStep {
        wxUniChar key;
        int64_t at;
        long found;
        bool bell;
        const char* prefix;
    };
    struct SCase {
        const char* name;
        std::vector<SStep> steps;
    };
    // A repeated b at 500 keeps the prefix at one letter and moves on to the next match, bell.wav.
    // The pause limit is 1000: at 999 d extends the prefix to bd, which nothing matches, while at
    // 1000 it starts afresh and finds drum.wav.
    const SCase cases[] = {
        {"b selects bass, b again bell", {{'b', 0, 0, false, "b"}, {'b', 500, 1, false, "b"}}},
        {"b then e at once: bell", {{'b', 0, 0, false, "b"}, {'e', 10, 1, false, "be"}}},
        {"a pause starts a new prefix", {{'b', 0, 0, false, "b"}, {'d', 1000, 2, false, "d"}}},
        {"just under a second keeps it", {{'b', 0, 0, false, "b"}, {'d', 999, -1, true, "bd"}}},
        {"a letter no name begins with rings once", {{'b', 0, 0, false, "b"}, {'x', 100, -1, true, "bx"}}},
        {"D finds drum ignoring case", {{'D', 0, 2, false, "D"}}},
    };
    for (const SCase& c : cases) {
        STypeAhead state;
        long selected = -1;
        for (const SStep& s : c.steps) {
            const STypeAheadStep step = TypeAhead(state, s.key, 1'000'000 + s.at, selected, rows, names);
            EXPECT_EQ(s.found, step.m_found) << c.name;
            EXPECT_EQ(s.bell, step.m_bell) << c.name;
            EXPECT_EQ(s.prefix, state.m_prefix) << c.name;
            // A failed search keeps the selection, and the next step is given the old row.
            if (step.m_found >= 0)
                selected = step.m_found;
        }
    }
}
