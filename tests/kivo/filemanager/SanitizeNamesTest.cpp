/*
 * Runs the file name sanitiser on real scratch folders and checks the names left behind. MakeTree
 * builds a folder from relative paths, SanitizeFileNames renames in place, and Tree lists the
 * result. Small cases fix the numbering, a generated tree is compared with LiteralSanitize, and
 * the last test covers a failed rename and a used-up number range. A result of 1 means success and
 * 0 failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <wx/filename.h>

#include "FileManagerTestUtil.h"
#include "LiteralSanitize.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/NameRules.h"
#include "kivo/filemanager/SanitizeNames.h"
#include "tests/support/NumberedName.h"

using namespace Kivo::FileManager;
using FmTest::Wx;

namespace {

using FmTest::LiteralSanitize;

std::vector<std::string> Tree(const std::filesystem::path& root) { return FmTest::TreeFiles(root); }

// Each file holds its own starting path as text; parent folders are created as needed, so a name
// may contain slashes.
void MakeTree(const std::filesystem::path& root, const std::vector<std::string>& files)
{
    for (const std::string& f : files) {
        std::filesystem::create_directories((root / f).parent_path());
        VaskTest::WriteText(root / f, f);
    }
}

}  // namespace

TEST(SanitizeFileNames, SmallCases)
{
    struct SCase {
        std::vector<std::string> files;
        std::vector<std::string> result;
    };
    // The stem must be unique whatever the folder or extension: Bells.vpno keeps its name, so
    // Bells.vsmp becomes "Bells 2.vsmp". The last case needs no rename and still returns 1.
    const SCase cases[] = {
        {{"Bells#2.vpno"}, {"Bells 2.vpno"}},
        {{"Bells.vpno", "Bells.vsmp"}, {"Bells 2.vsmp", "Bells.vpno"}},
        {{"Bells.vpno", "Bells#1.vpno", "Bells 2.vsmp"}, {"Bells 2.vsmp", "Bells 3.vpno", "Bells.vpno"}},
        // "A#B 2" still carries a hash and is renamed again, from "A".
        {{"A#B#C.vpno"}, {"A 2.vpno"}},
        {{"x/Pad.vsmp", "y/Pad.vsmp", "z/Pad.vsmp"}, {"x/Pad.vsmp", "y/Pad 2.vsmp", "z/Pad 3.vsmp"}},
        {{"Clean.vsmp", "Other.vpno"}, {"Clean.vsmp", "Other.vpno"}},
    };
    for (const SCase& c : cases) {
        VaskTest::CScratchDir dir;
        MakeTree(dir / "sub", c.files);
        EXPECT_EQ(Util::SanitizeFileNames(Wx(dir.Path()), "sub"), 1);
        std::vector<std::string> expected = c.result;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Tree(dir / "sub"), expected) << c.files[0];
    }
}

TEST(SanitizeFileNames, SameNamesAsRestartingAfterEveryRename)
{
    // Duplicates across folders and extensions, hash suffixes, names that sort before
    // and after their renamed forms, and names already carrying numbers.
    std::vector<std::string> files;
    const char* stems[] = {"Bells", "Bells 2", "Pad", "Pad#3", "Pad 9", "A#B#C", "Zither#1", "Bells#7", "#5", "Q"};
    const char* exts[] = {"vpno", "vsmp"};
    // Both extensions have four letters, so they stay or go together. In folder 0, Bells gives 0 +
    // 5 + 4 = 9 and is left out, while Pad gives 7 and stays.
    for (int folder = 0; folder < 4; ++folder)
        for (const char* stem : stems)
            for (const char* ext : exts)
                if ((folder + std::string(stem).size() + std::string(ext).size()) % 3 != 0)
                    files.push_back(VaskTest::NumberedName("f", folder, "/") + stem + "." + ext);
    VaskTest::CScratchDir fast, literal;
    MakeTree(fast / "t", files);
    MakeTree(literal / "t", files);
    const int a = Util::SanitizeFileNames(Wx(fast.Path()), "t");
    const int b = LiteralSanitize(Wx(literal / "t"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(Tree(fast / "t"), Tree(literal / "t"));
    // Every file kept its contents: nothing was overwritten.
    EXPECT_EQ(Tree(fast / "t").size(), files.size());
}

TEST(SanitizeFileNames, NeverOverwritesAndStopsOnFailure)
{
    VaskTest::CScratchDir dir;
    MakeTree(dir / "t", {"a/Bells#2.vpno"});
    FmTest::CFaultyOps ops;
    ops.failRename = 1;
    {
        Kivo::TScopedService<IFileOps> guard(ops);
        EXPECT_EQ(Util::SanitizeFileNames(Wx(dir.Path()), "t"), 0);
    }
    EXPECT_EQ(Tree(dir / "t"), (std::vector<std::string>{"a/Bells#2.vpno"}));

    // 999 numbers taken: no unique name.
    VaskTest::CScratchDir full;
    // The two bare Pad files clash, and "Pad 2" to "Pad 999" are taken, so neither can be given a
    // number. The 998 numbered files and these two must all still be there afterwards.
    std::vector<std::string> names = {"Pad.vsmp", "Pad.vpno"};
    for (int k = 2; k < 1000; ++k)
        names.push_back("Pad " + std::to_string(k) + ".vsmp");
    MakeTree(full / "t", names);
    EXPECT_EQ(Util::SanitizeFileNames(Wx(full.Path()), "t"), 0);
    EXPECT_EQ(Tree(full / "t").size(), names.size());
}
