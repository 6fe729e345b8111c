// The help-text table against a copy of its written form (data/help-table.txt), entry by
// entry and character by character.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "widgets/logic/HelpTexts.h"

using namespace Widgets;

namespace {

// Adjacent, leading or trailing separators give empty parts, and an empty text gives one empty
// part, so "a\t\tb" split at tabs is "a", "" and "b". The separator must not be empty, as start
// would then never advance.
std::vector<std::string> SplitOn(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The written form back to the text: "¦" separates lines, "• x" is "- x", "(empty line)" an
// empty line, a last "(ends with a line feed)" a final line feed.
std::string Expand(const std::string& title, const std::string& written)
{
    std::string text = title;
    for (const std::string& part : SplitOn(written, " \xC2\xA6 ")) {
        // The line feed is added before the part is looked at, so both markers need to add nothing
        // more. The title "A" with "• b ¦ (ends with a line feed)" becomes "A\n- b\n".
        text += '\n';
        if (part == "(ends with a line feed)" || part == "(empty line)")
            continue;
        if (part.rfind("\xE2\x80\xA2 ", 0) == 0) {
            text += '-';
            // The bullet takes three bytes in UTF-8. Only those are dropped, so the blank after it
            // stays and follows the dash.
            text += part.substr(3);
        } else {
            text += part;
        }
    }
    return text;
}

struct SExpected {
    std::map<std::string, std::string> m_byKey;  // "map key" → text
};

// Uses EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
// value. A file that can't be opened therefore records a failure and gives an empty table.
SExpected ReadTable()
{
    SExpected expected;
    std::ifstream file(std::string(VASK_TEST_DATA_DIR) + "/help-table.txt");
    EXPECT_TRUE(file.good());
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The cells are the map's name, the keys, the title line and the remaining lines in their
        // written form.
        const std::vector<std::string> cells = SplitOn(line, "\t");
        EXPECT_EQ(cells.size(), 4u) << line;
        if (cells.size() != 4)
            continue;
        // One row can serve several keys: "16001, 16002" puts the same text under both.
        for (const std::string& key : SplitOn(cells[1], ", "))
            expected.m_byKey[cells[0] + " " + key] = Expand(cells[2], cells[3]);
    }
    return expected;
}

// An area id other than 0 is the key, otherwise the layout name is. The result must be spelled as
// ReadTable spells it, such as "default 16003", or the lookups between the two maps miss.
std::string KeyOf(const SHelpEntry& entry)
{
    const std::string key = entry.m_areaId != 0 ? std::to_string(entry.m_areaId) : entry.m_layoutName;
    return std::string(HelpMapName(entry.m_map)) + " " + key;
}

std::map<std::string, std::string> Built()
{
    std::map<std::string, std::string> built;
    for (const SHelpEntry& entry : HelpTextEntries()) {
        // emplace refuses a key that is already there, so a duplicate entry is reported here
        // instead of vanishing in the map.
        EXPECT_TRUE(built.emplace(KeyOf(entry), entry.m_text.utf8_string()).second) << "twice: " << KeyOf(entry);
    }
    return built;
}

}  // namespace

TEST(HelpTexts, EveryEntryMatchesTheWrittenTable)
{
    const SExpected expected = ReadTable();
    const std::map<std::string, std::string> built = Built();
    // The loop below walks the expected keys only, so an extra entry in the built table shows up
    // just in this count.
    EXPECT_EQ(built.size(), expected.m_byKey.size());
    for (const auto& [key, text] : expected.m_byKey) {
        const auto found = built.find(key);
        // Fatal, because the next line dereferences the iterator.
        ASSERT_NE(found, built.end()) << key;
        EXPECT_EQ(found->second, text) << key;
    }
}

TEST(HelpTexts, LineStructureTrailingBlanksAndSharedEntries)
{
    const std::map<std::string, std::string> built = Built();
    const auto text = [&](const std::string& key) { return built.count(key) ? built.at(key) : std::string("<none>"); };
    EXPECT_EQ(text("default ID_BUTTON_SAMPLE_TRANSFER"), "Save and Transfer (Ctrl+T) \nSave and Transfer Instrument to Vask");
    EXPECT_EQ(text("default ID_SPIN_SAMPLE_GAIN"),
              "Level\nAdjust Playback Level for Sample\n\n- Inc/Dec Value (Mouse Drag)");
    EXPECT_EQ(text("default ID_VUMETER_V"),
              "Input Level Monitor\n- Monitor Input\n- Adjust Record Start Threshold\n");
    EXPECT_EQ(text("default 16003"),
              "Stop Marker\n- Move Audio Stop Position (Mouse Drag)\n- Move and Override Snap to Phase (Alt + Mouse Drag)");
    const std::pair<const char*, const char*> shared[] = {
        {"16002", "16001"}, {"16008", "16009"}, {"16019", "16018"}, {"16020", "16018"}, {"16012", "16011"},
        {"16014", "16013"}, {"16016", "16015"}, {"16024", "16021"}, {"16025", "16022"}, {"16004", "16003"},
        {"16006", "16005"}, {"ID_SPIN_LOOP_XFADE", "ID_BUTTON3_LOOP_XFADE"},
        {"ID_BUTTON_LOOP_TUNE_PLUS", "ID_BUTTON_LOOP_TUNE_MINUS"}};
    for (const auto& [copy, original] : shared)
        EXPECT_EQ(text(std::string("default ") + copy), text(std::string("default ") + original)) << copy;
    EXPECT_EQ(built.count("default 16010"), 0u);
    EXPECT_EQ(built.count("default 15999"), 0u);
    for (const char* name : {"ID_TOGGLEBUTTON_MULTI", "ID_TOGGLEBUTTON_AUTO_CONSOLIDATE", "ID_COMBOBOX_CONFIG_RECORD"})
        EXPECT_EQ(built.count(std::string("default ") + name), 1u) << name;
    int armed = 0;
    int recording = 0;
    for (const SHelpEntry& entry : HelpTextEntries()) {
        armed += entry.m_map == EHelpMap::kArmed;
        recording += entry.m_map == EHelpMap::kRecording;
    }
    EXPECT_EQ(armed, 2);
    EXPECT_EQ(recording, 2);
}

TEST(HelpTexts, ImportWarnings)
{
    std::set<int32_t> warnings;
    // The scan includes ids that must not be warnings, such as 16023 in the midst of the four
    // expected ones.
    for (int32_t id = 15999; id <= 16026; ++id)
        if (IsImportWarning(id))
            warnings.insert(id);
    EXPECT_EQ(warnings, (std::set<int32_t>{16021, 16022, 16024, 16025}));
}
