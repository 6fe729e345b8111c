/*
 * Covers the base input stream on ordinary files: the metadata taken from the path and the file,
 * the result codes of failed opens, and the state kept across reads, Close and Reopen. Each case
 * but the last creates its own scratch folder and inspects both the stream and the CMetaData it
 * filled. The last one needs no files and compares the path splitting with wxFileName.
 */
#include <gtest/gtest.h>

#include <wx/filename.h>

#include "FileStreamFixture.h"
#include "kivo/filestream/FileStreamBase.h"
#include "kivo/filestream/FileTimes.h"

using namespace Kivo::FileStream;
using namespace FileStreamTest;

TEST(PlainStream, MetadataOfAPlainFile)
{
    VaskTest::CScratchDir dir;
    const wxString path = Put(dir, "Strings.vpno", Bytes(1000, 0x42));
    CMetaData meta;
    CVaskFileInputStream s(path, &meta);
    EXPECT_EQ(0, s.GetStatus());
    EXPECT_TRUE(s.IsOk());
    EXPECT_EQ(kStreamPlain, s.GetStreamKind());
    EXPECT_EQ(path, s.GetFileName());
    EXPECT_EQ(wxString("Strings"), meta.GetName());
    EXPECT_EQ(1000, meta.GetSize());
    EXPECT_EQ(CTag("vpno"), meta.GetType());
    EXPECT_EQ(-1, meta.GetBank());
    EXPECT_EQ(-1, meta.GetLocation());
    EXPECT_EQ(-1, meta.GetCategory());
    // A plain file reports version 0, while the bank, location and category it lacks are -1.
    EXPECT_EQ(0, meta.GetVersion());
    EXPECT_NE(kTimeUnset, meta.GetTime());
    EXPECT_EQ(1000, s.GetLength());
}

TEST(PlainStream, NoExtensionGivesEmptyTagAndLongExtensionIsCut)
{
    VaskTest::CScratchDir dir;
    CMetaData meta;
    CVaskFileInputStream a(Put(dir, "README", Bytes(3)), &meta);
    EXPECT_TRUE(meta.GetType().IsEmpty());
    // The same metadata object is reused, so the second open must replace the empty tag left by
    // the first. A tag holds four characters, which cuts "vsmp4" to "vsmp".
    CVaskFileInputStream b(Put(dir, "x.vsmp4", Bytes(3)), &meta);
    EXPECT_EQ(CTag("vsmp"), meta.GetType());
}

TEST(PlainStream, MissingFileGivesStreamError)
{
    VaskTest::CScratchDir dir;
    CMetaData meta;
    // A stale size shows that a failed open resets the metadata: 5 must become -1.
    meta.SetSize(5);
    CVaskFileInputStream s(wxString((dir / "nope.vsmp").string()), &meta);
    EXPECT_EQ(kResultStreamError, s.GetStatus());
    EXPECT_FALSE(s.IsOk());
    EXPECT_FALSE(s.IsOpened());
    EXPECT_EQ(-1, meta.GetSize());
    EXPECT_EQ(kTimeUnset, meta.GetTime());
    char c;
    EXPECT_EQ(0u, s.Read(&c, 1).LastRead());
    EXPECT_EQ(-1, s.Seek(0));
}

TEST(PlainStream, FolderIsNotAFile)
{
    VaskTest::CScratchDir dir;
    CMetaData meta;
    CVaskFileInputStream s(wxString(dir.Path().string()), &meta);
    EXPECT_EQ(kResultStreamError, s.GetStatus());
    EXPECT_EQ(-1, meta.GetSize());
}

TEST(PlainStream, CloseRemembersPositionAndReopenContinues)
{
    VaskTest::CScratchDir dir;
    const Bytes data = {1, 2, 3, 4, 5, 6};
    CMetaData meta;
    CVaskFileInputStream s(Put(dir, "a.bin", data), &meta);
    unsigned char buf[6] = {};
    EXPECT_EQ(2u, s.Read(buf, 2).LastRead());
    // Closing keeps the offset 2 reached by the read. After Reopen the next three bytes are
    // therefore 3, 4 and 5.
    EXPECT_EQ(0, s.Close());
    EXPECT_FALSE(s.IsOpened());
    EXPECT_FALSE(s.IsOk());
    EXPECT_EQ(0, s.Reopen());
    EXPECT_TRUE(s.IsOpened());
    // Reopening an open stream succeeds and must not move the position.
    EXPECT_EQ(0, s.Reopen());  // already open
    EXPECT_EQ(2, s.Tell());
    EXPECT_EQ(3u, s.Read(buf, 3).LastRead());
    EXPECT_EQ(3, buf[0]);
    EXPECT_EQ(5, buf[2]);
}

TEST(PlainStream, ReopenOfAVanishedFileFails)
{
    VaskTest::CScratchDir dir;
    CMetaData meta;
    const wxString path = Put(dir, "a.bin", Bytes(4));
    CVaskFileInputStream s(path, &meta);
    EXPECT_EQ(0, s.Close());
    std::filesystem::remove(path.ToStdString());
    // A failed Reopen has its own code, distinct from the kResultStreamError that the constructor
    // gives for a missing file.
    EXPECT_EQ(kResultStreamOpenError, s.Reopen());
    EXPECT_FALSE(s.IsOpened());
}

TEST(PlainStream, ReadingPastTheEndIsEof)
{
    VaskTest::CScratchDir dir;
    CMetaData meta;
    CVaskFileInputStream s(Put(dir, "a.bin", Bytes(4, 9)), &meta);
    unsigned char buf[8];
    // A short read still delivers the four bytes there are, and the end-of-file state is set by
    // the same call.
    EXPECT_EQ(4u, s.Read(buf, 8).LastRead());
    EXPECT_FALSE(s.IsOk());
    EXPECT_EQ(kResultStreamEofError, s.GetStreamError());
    EXPECT_EQ(0, s.Seek(0));  // a seek clears the end-of-file state
    EXPECT_TRUE(s.IsOk());
    EXPECT_EQ(0, s.GetStreamError());
}

TEST(PlainStream, NameAndExtensionSplitAsTheToolkitSplits)
{
    // The UTF-8 literal is split before "e.vsmp4" because a hex escape takes every hex digit that
    // follows, and e is one.
    const char* paths[] = {"/a/b/Strings.vpno", "/a/.hidden", "/a/b.c.d", "/a/b.", "/a.b/c", "c", "/a/..", "/a/.",
                           "/a/b/", "a.b", ".x.y", "/a/b\\c.d", "/a/b.c\\d", "", "/", "//x.y", "a/.b.c",
                           "/a/Gr\xc3\xbc\xc3\x9f" "e.vsmp4", "/a/ two  words .vsmp"};
    for (const char* p : paths) {
        const wxString path = wxString::FromUTF8(p);
        const wxFileName reference(path);
        // Stale values prove that both outputs are written even when a part is empty, as for "/".
        wxString name = "stale", ext = "stale";
        SplitFileName(path, &name, &ext);
        EXPECT_EQ(reference.GetName(), name) << p;
        EXPECT_EQ(reference.GetExt(), ext) << p;
        EXPECT_EQ(reference.GetName(), GetBareName(path)) << p;
    }
}
