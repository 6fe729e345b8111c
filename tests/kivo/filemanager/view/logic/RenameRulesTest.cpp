// Renaming and substituting: the name look-up, allowed characters, initial text, the
// rename loop, category choices, the substitute question and drop placement.

#include <gtest/gtest.h>

#include "ListFixtures.h"
#include "kivo/filemanager/view/logic/RenameRules.h"

namespace {

using namespace Kivo::FileManager::View;
using ListTest::CFileMapOwner;
using ListTest::kPartition;
using ListTest::MakeFile;
using ListTest::Put;

// Checks the permitted set from both sides: its own characters pass, while an underscore, an
// accented letter, a full stop, an opening bracket and the null character fail.
TEST(RenameRulesTest, AllowedCharacters)
{
    // The array's size includes the closing null, so 65 bytes stand for 64 characters.
    EXPECT_EQ(sizeof kRenameCharacters - 1, 64u);
    // The std::string ends at the terminator, so the loop covers just the real characters of the
    // array.
    for (const char c : std::string(kRenameCharacters))
        EXPECT_TRUE(IsRenameCharacter(c)) << c;
    // The null character needs its own check: a search such as strchr also finds the terminator
    // and would accept it.
    for (const wxUniChar c : {wxUniChar('_'), wxUniChar(0xE9), wxUniChar('.'), wxUniChar('('), wxUniChar(0)})
        EXPECT_FALSE(IsRenameCharacter(c)) << int(c.GetValue());
}

// The text offered first is the name cut at its first "(" with the blanks before the bracket
// removed, and held to the length limit. "Soft Strings 2 (old)" loses the bracket and the blank
// before it. With a limit of 8, "Long Name (x)" becomes "Long Nam", as the bracket at index 10 is
// not reached. A name that starts with "(" leaves nothing, and a limit of 0 does not shorten the
// text.
TEST(RenameRulesTest, InitialText)
{
    const struct {
        const char* name;
        int32_t maxLength;
        const char* text;
    } cases[] = {
        {"Soft Strings 2 (old)", 24, "Soft Strings 2"},
        {"Warm Pad (copy)", 24, "Warm Pad"},
        {"Bass  ", 24, "Bass  "},              // trailing blanks kept without "("
        {"Long Name (x)", 8, "Long Nam"},      // the "(" lies beyond the limit
        {"Pad (a) (b)", 24, "Pad"},            // cut at the first "("
        {"(Intro)", 24, ""},
        {"Pad 3 (x)", 0, "Pad 3"},             // no limit known
    };
    for (const auto& c : cases)
        EXPECT_EQ(InitialRenameText(c.name, c.maxLength), c.text) << c.name;
}

// The location passed in names the file being renamed, so its own name does not count as taken.
// Other files' names are compared without regard to case.
TEST(RenameRulesTest, LookupRefusesOtherFilesNamesIgnoringCase)
{
    Kivo::FileManager::CPartition partition;
    partition.AddFile(MakeFile("Pad", 0, 0));
    partition.AddFile(MakeFile("Bass", 0, 1));
    CLookup lookup(partition);
    EXPECT_TRUE(lookup.IsNameInUse({kPartition, 0, 1}, "PAD"));
    EXPECT_FALSE(lookup.IsNameInUse({kPartition, 0, 0}, "pad"));  // its own name
    EXPECT_FALSE(lookup.IsNameInUse({kPartition, 0, 0}, "Lead"));
    // Renaming inside the look-up has two effects, checked below: the new name becomes taken for
    // the other file, and the old name "Pad" becomes free.
    lookup.RenameFile({kPartition, 0, 0}, "Lead");
    EXPECT_TRUE(lookup.IsNameInUse({kPartition, 0, 1}, "lead"));
    EXPECT_FALSE(lookup.IsNameInUse({kPartition, 0, 1}, "Pad"));
    // The look-up works on its own copy.
    Kivo::Protocol::FileTransfer::CFile* file = nullptr;
    // GetFileAtLocation returns 0 on success. The assertion stops the test before a null file
    // pointer could be used.
    ASSERT_EQ(partition.GetFileAtLocation({kPartition, 0, 0}, file), 0);
    EXPECT_EQ(file->GetName(), "Pad");
    // The dummy look-up answers false even for "Pad", which the partition still holds at another
    // location.
    EXPECT_FALSE(CDummy::Get().IsNameInUse({kPartition, 0, 1}, "Pad"));
}

// Runs CollectRenames with a scripted dialog. The same three files go into m_files, which answers
// the file look-up, and into m_partition, from which the tests build their CLookup, so both sides
// agree on names and locations.
class RenameLoop : public ::testing::Test {
protected:
    RenameLoop()
    {
        // The last argument is the category: 5 for "Pad" and 7 for "Bass". FlagsAndCategories
        // relies on the 7 when an answer keeps the old category.
        Put(m_files, MakeFile("Pad", 0, 0, 100, 0, 1, 0, 5));
        Put(m_files, MakeFile("Bass", 0, 1, 100, 0, 1, 0, 7));
        Put(m_files, MakeFile("Lead", 0, 2));
        for (const auto& [location, file] : m_files)
            m_partition.AddFile(*file);
    }
    const Kivo::Protocol::FileTransfer::CFile* Find(const SFileLocation& l) const { return m_files.Find(l); }
    // The look-up is taken by reference, so names accepted earlier in one run can affect later
    // questions in it. The callback returns true to accept an answer and false to cancel.
    SRenamePlan Run(const std::vector<SFileLocation>& selection, bool categories, IDlgRename& lookup)
    {
        return CollectRenames(
            selection, [this](const SFileLocation& l) { return Find(l); }, categories, lookup,
            [&](const SFileLocation& l, const wxString& name, int32_t category, wxString& newName,
                int32_t& newCategory) {
                // Noted before any answer is looked at, so a question that ends in a cancel is
                // recorded too.
                asked.push_back(name);
                // Running out of scripted answers acts as a cancel.
                if (answers.empty())
                    return false;
                const auto answer = answers.front();
                answers.erase(answers.begin());
                // The dialog refuses names in use: model it as a cancel.
                if (answer.first.empty() || lookup.IsNameInUse(l, answer.first)) {
                    // An empty answer lands here as well as a name already taken.
                    refused.push_back(answer.first);
                    return false;
                }
                newName = answer.first;
                // A negative category in the script means "keep the one the dialog was offered".
                newCategory = answer.second < 0 ? category : answer.second;
                return true;
            });
    }

    CFileMapOwner m_files;
    Kivo::FileManager::CPartition m_partition;
    // Pairs of new name and category, used up from the front, one for each question.
    std::vector<std::pair<wxString, int32_t>> answers;
    std::vector<wxString> asked;
    std::vector<wxString> refused;
};

// "Pad" is accepted as "One", then the script is empty at "Bass". The cancel throws away the
// record already collected, and "Lead" is not asked about.
TEST_F(RenameLoop, SecondCancelledSendsNothing)
{
    CLookup lookup(m_partition);
    answers = {{"One", -1}};
    const auto plan = Run({{kPartition, 0, 0}, {kPartition, 0, 1}, {kPartition, 0, 2}}, false, lookup);
    EXPECT_TRUE(plan.cancelled);
    EXPECT_TRUE(plan.records.empty());
    EXPECT_EQ(asked, (std::vector<wxString>{"Pad", "Bass"}));
}

// The callback does not touch the look-up itself, so "same" can be refused only if CollectRenames
// enters the accepted "Same" into the look-up before the next question.
TEST_F(RenameLoop, SameNameTwiceIsRefusedTheSecondTime)
{
    CLookup lookup(m_partition);
    answers = {{"Same", -1}, {"same", -1}};
    const auto plan = Run({{kPartition, 0, 0}, {kPartition, 0, 1}}, false, lookup);
    EXPECT_TRUE(plan.cancelled);
    EXPECT_EQ(refused, (std::vector<wxString>{"same"}));
}

// The flags are 3 when categories are edited and 1 when just names are. Without categories the
// record holds 0, although the script answered 9.
TEST_F(RenameLoop, FlagsAndCategories)
{
    {
        CLookup lookup(m_partition);
        answers = {{"P2", 9}, {"B2", -1}};
        const auto plan = Run({{kPartition, 0, 0}, {kPartition, 0, 1}}, true, lookup);
        ASSERT_FALSE(plan.cancelled);
        EXPECT_EQ(plan.flags, 3);
        ASSERT_EQ(plan.records.size(), 2u);
        EXPECT_EQ(plan.records[0].name, "P2");
        EXPECT_EQ(plan.records[0].category, 9);
        // The answer for "Bass" was -1, so the record carries the file's own category, 7.
        EXPECT_EQ(plan.records[1].category, 7);
    }
    CLookup lookup(m_partition);
    answers = {{"P2", 9}};
    const auto plain = Run({{kPartition, 0, 0}}, false, lookup);
    EXPECT_EQ(plain.flags, 1);
    ASSERT_EQ(plain.records.size(), 1u);
    EXPECT_EQ(plain.records[0].category, 0);
    // A location without a file stops the loop.
    answers = {{"X", -1}};
    EXPECT_TRUE(Run({{kPartition, 1, 0}}, false, lookup).cancelled);
    // Two questions came from the first run and one from the second. The empty location adds none.
    EXPECT_EQ(asked.size(), 3u);
}

// The given list comes first in its own order, 2 then 1. Codes found on the files follow, without
// repeats: 2 is already listed, and the second 12 is dropped, which leaves 12 and 40.
TEST(RenameRulesTest, CategoryChoicesMapFirstThenFileCodes)
{
    CFileMapOwner files;
    Put(files, MakeFile("A", 0, 0, 100, 0, 1, 0, 12));
    Put(files, MakeFile("B", 0, 1, 100, 0, 1, 0, 2));
    Put(files, MakeFile("C", 0, 2, 100, 0, 1, 0, 40));
    Put(files, MakeFile("D", 0, 3, 100, 0, 1, 0, 12));
    const auto choices = CollectCategories({{2, "Bass"}, {1, "Piano"}}, files, [](uint32_t code) {
        return code == 12 ? wxString("Strings") : wxString();
    });
    EXPECT_EQ(choices.codes, (std::vector<int32_t>{2, 1, 12, 40}));
    ASSERT_EQ(choices.names.size(), 4u);
    EXPECT_EQ(choices.names[0], "Bass");
    EXPECT_EQ(choices.names[1], "Piano");
    EXPECT_EQ(choices.names[2], "Strings");
    // The callback returns an empty name for 40, and that is shown as "Undefined".
    EXPECT_EQ(choices.names[3], "Undefined");
}

// The question has two forms, chosen by the number of users. With 0 users the relinking sentence
// is left out.
TEST(RenameRulesTest, SubstituteQuestionAndWhenItIsAsked)
{
    EXPECT_EQ(BuildSubstituteQuestion("sample", "programs", "Pad", "Pad2", 3),
              "The sample \"Pad\" is used by 3 programs.\n\nPress Substitute to replace it with \"Pad2\", and relink "
              "the programs to use the new sample instead.");
    EXPECT_EQ(BuildSubstituteQuestion("sample", "programs", "Pad", "Pad2", 0),
              "The sample \"Pad\" is currently unused.\n\nDo you wish to replace this sample with \"Pad2\"?");

    // This is the base case in which the question applies. The rows below each change one field of
    // it, so a failure points to a single condition.
    const SSubstituteCheck asked{true, true, 3, 1, false};
    EXPECT_TRUE(SubstituteApplies(asked));
    const struct {
        const char* name;
        SSubstituteCheck check;
    } notAsked[] = {
        {"free slot", {true, true, 3, 1, true}},
        {"outside organise mode", {true, false, 3, 1, false}},
        {"two files", {true, true, 3, 2, false}},
        {"no slot", {true, true, -1, 1, false}},
        {"nothing uses the partition's files", {false, true, 3, 1, false}},
    };
    for (const auto& c : notAsked)
        EXPECT_FALSE(SubstituteApplies(c.check)) << c.name;
}

// In a result, -1 as bank or location leaves that part open. Organise mode wins over the other two
// switches and keeps the exact slot. Otherwise the location is dropped, and the bank survives only
// if it is known, not all banks are shown and it is not to be ignored.
TEST(RenameRulesTest, DropPlacement)
{
    const SFileLocation dropped(kPartition, 1, 3);
    const struct {
        const char* name;
        bool organize, showingAll, ignoreBank;
        SFileLocation target;
        SFileLocation expected;
    } cases[] = {
        {"organise mode keeps the slot", true, true, true, dropped, dropped},
        {"first free slot of the bank", false, false, false, dropped, {kPartition, 1, -1}},
        {"all banks shown", false, true, false, dropped, {kPartition, -1, -1}},
        {"downloads ignore the bank", false, false, true, dropped, {kPartition, -1, -1}},
        {"unknown bank", false, false, false, {kPartition, -1, 4}, {kPartition, -1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropDownloadTarget(c.target, c.organize, c.showingAll, c.ignoreBank), c.expected) << c.name;
}

}  // namespace
