/*
 * Checks how a library file is found by its address, its local name or that name without
 * extension, how names and paths come from an address, and how a small XML tree reads its input.
 * The lookup cases share one index from LookupIndex, in which addresses and names repeat, so the
 * order of the records decides the answer. A lookup is first built from an index and then queried
 * with the same index, and FileAt turns the result back into a record.
 */
#include <gtest/gtest.h>

#include "kivo/soundlibrary/FileLookup.h"
#include "kivo/soundlibrary/IndexTree.h"

namespace VaskTest {
namespace {

using Kivo::SoundLibrary::CFileLookup;
using Kivo::SoundLibrary::CIndexTree;
using Kivo::SoundLibrary::SIndexData;
using Kivo::SoundLibrary::SItem;
using Kivo::SoundLibrary::SLibrary;

// Builds two libraries with one bank, instrument and item each. The address under /a/ occurs in
// both, and the two files of the first library share the local name "Bright Upright.vpno", so a
// lookup that kept the last match would return /b/ and fail.
SIndexData LookupIndex()
{
    auto item = [](std::initializer_list<const char*> urls) {
        SItem out;
        for (const char* url : urls)
            out.files.push_back({"", url, 1});
        return out;
    };
    SIndexData index;
    for (auto urls : {std::initializer_list<const char*>{"http://h/a/Bright_Upright.vpno", "http://h/b/Bright_Upright.vpno"},
                      std::initializer_list<const char*>{"http://h/c/Strings_A.vsmp", "http://h/folder/",
                                                         "http://h/a/Bright_Upright.vpno", "NoSlash_X.vpno", "/"}}) {
        SLibrary& library = index.libraries.emplace_back();
        library.banks.emplace_back().instruments.emplace_back().items.push_back(item(urls));
    }
    return index;
}

TEST(SoundLibraryFileLookup, FirstFileOfEachKey)
{
    const SIndexData index = LookupIndex();
    struct SCase {
        CFileLookup::EKey key;
        const char* query;
        const char* url;  // null: not found
    };
    // Names are compared in their local form: a .vpno address has its underscores turned into
    // blanks, so the spelling with an underscore finds nothing, while .vsmp keeps them. "folder"
    // is found by name but not by stem, as it has no extension.
    const SCase cases[] = {
        {CFileLookup::kUrl, "http://h/a/Bright_Upright.vpno", "http://h/a/Bright_Upright.vpno"},
        {CFileLookup::kUrl, "http://h/b/Bright_Upright.vpno", "http://h/b/Bright_Upright.vpno"},
        {CFileLookup::kUrl, "http://h/a/", nullptr},
        {CFileLookup::kName, "Bright Upright.vpno", "http://h/a/Bright_Upright.vpno"},
        {CFileLookup::kName, "Bright_Upright.vpno", nullptr},
        {CFileLookup::kName, "Strings_A.vsmp", "http://h/c/Strings_A.vsmp"},
        {CFileLookup::kName, "folder", "http://h/folder/"},
        {CFileLookup::kName, "NoSlash X.vpno", "NoSlash_X.vpno"},
        {CFileLookup::kName, "", "/"},
        {CFileLookup::kStem, "Bright Upright", "http://h/a/Bright_Upright.vpno"},
        {CFileLookup::kStem, "Strings_A", "http://h/c/Strings_A.vsmp"},
        {CFileLookup::kStem, "folder", nullptr},
    };
    for (const SCase& c : cases) {
        CFileLookup lookup(c.key);
        lookup.Build(index);
        const auto found = lookup.Find(index, c.query);
        SCOPED_TRACE(std::string(c.query) + " by key " + std::to_string(c.key));
        // Stops the test on a mismatch, so the optional is read below only where a result was
        // expected and found.
        ASSERT_EQ(c.url != nullptr, found.has_value());
        if (found) {
            EXPECT_EQ(c.url, Kivo::SoundLibrary::FileAt(index, *found).url);
        }
    }
}

// Every path of a library file comes from its address the same way, whatever the folder.
TEST(SoundLibraryFileLookup, PathsOfAnAddress)
{
    struct SCase {
        const char* url;
        const char* name;
    };
    const SCase cases[] = {
        {"http://h/c/Strings_A.vsmp", "Strings_A.vsmp"},            // underscores kept
        {"http://h/a/Bright_Upright.vpno", "Bright Upright.vpno"},  // piano: blanks
        {"http://h/folder/", "folder"},                             // the last folder
        {"NoSlash_X.vpno", "NoSlash X.vpno"},                       // a bare name
        {"Strings_A.vsmp", "Strings_A.vsmp"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(wxString::FromUTF8(c.name), Kivo::SoundLibrary::LibraryFileName(c.url)) << c.url;
        // The folder is put in front unchanged, so it must bring its own closing separator.
        for (const char* folder : {"", "/cache/Data/", "/tmp/dl/"})
            EXPECT_EQ(wxString::FromUTF8(folder) + wxString::FromUTF8(c.name),
                      Kivo::SoundLibrary::LibraryFilePath(folder, c.url))
                << folder << " " << c.url;
    }
}

TEST(SoundLibraryIndexTree, ElementsAttributesAndEncodings)
{
    CIndexTree tree;
    EXPECT_FALSE(tree.Parse("<a><b></a>", 10));
    // A failed parse leaves no root behind, not a partial tree.
    EXPECT_EQ(nullptr, tree.Root());
    EXPECT_FALSE(tree.Parse("", 0));

    const std::string utf8 = "<r x=\"1 &amp; 2\"><!-- c --><c n=\"\xC3\xA9\"/>text<d/></r>";
    ASSERT_TRUE(tree.Parse(utf8.data(), utf8.size()));
    const CIndexTree::SElement* root = tree.Root();
    EXPECT_EQ("r", tree.Name(*root));
    EXPECT_EQ("1 & 2", tree.Attribute(*root, "x", "none"));
    EXPECT_EQ("none", tree.Attribute(*root, "y", "none"));
    // The comment and the text are not counted, which leaves the elements c and d.
    EXPECT_EQ(2u, tree.ChildCount(*root));
    const CIndexTree::SElement* c = tree.FirstChild(*root);
    EXPECT_EQ("\xC3\xA9", tree.Attribute(*c, "n", ""));
    EXPECT_EQ("d", tree.Name(*tree.Next(*c)));
    EXPECT_EQ(nullptr, tree.Next(*tree.Next(*c)));

    // An encoding expat leaves to its caller is read by the toolkit and handed over as UTF-8.
    const std::string cp1252 = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r n=\"\x80\"/>";
    // Parsing again with the same object replaces the earlier document. Byte 0x80 is the euro sign
    // in windows-1252 and becomes the three bytes E2 82 AC.
    ASSERT_TRUE(tree.Parse(cp1252.data(), cp1252.size()));
    EXPECT_EQ("\xE2\x82\xAC", tree.Attribute(*tree.Root(), "n", ""));
}

}  // namespace
}  // namespace VaskTest
