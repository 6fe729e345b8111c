/*
 * Exercises the chunk layer on small files: walking a form's children, adding and growing chunks
 * in place, and raw positioned file access. A test builds its bytes, opens them through the
 * fixture, takes the root form with CreateRoot and works on it through chunks and iterators. What
 * was written is then checked in the raw file, where the size fields of the chunk and its
 * enclosing form must agree with the bytes present. Walk turns the iterator's path into a plain
 * list that the tests compare.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kivo/riff/Chunk.h"
#include "kivo/riff/File.h"
#include "tests/kivo/riff/RiffTestUtil.h"

using namespace Kivo::RIFF;
using namespace RiffTest;

namespace {

// Holds copies of what the iterator showed for one child, so the list can be used after the walk
// has moved on or ended. formType stays empty for a chunk that is not a form.
struct SChild {
    std::string id;
    int64_t start;
    int64_t dataSize;
    std::string formType;
};

// The skip value goes to the iterator's Step: 1 passes over what a nested form contains, 0 goes
// into it.
std::vector<SChild> Walk(CForm& form, int skip = 1)
{
    std::vector<SChild> out;
    for (auto it = form.begin(); it != form.end(); it.Step(skip)) {
        CChunk* c = *it;
        std::string type = c->IsForm() ? static_cast<CForm*>(c)->GetFormTypeText().ToStdString() : "";
        out.push_back({c->GetIdText().ToStdString(), c->GetStart(), c->GetDataSize(), type});
        // An iterator that stops advancing would loop without end. With this cap the list ends at
        // 1001 entries and the callers' comparisons fail instead of the test hanging.
        if (out.size() > 1000)
            break;
    }
    return out;
}

class ChunkFile : public ::testing::Test {
protected:
    std::unique_ptr<TplFile<CForm>> Open(const Bytes& bytes, const char* mode = "rb")
    {
        m_path = Write(m_dir, "f.riff", bytes);
        auto f = std::make_unique<TplFile<CForm>>(m_path, mode);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_TRUE(f->IsOpened());
        return f;
    }
    // Reads by path while the file may still be open for writing, so tests that call it midway
    // rely on chunk writes having already reached the file.
    Bytes Contents() { return VaskTest::ReadBytes(m_path); }

    VaskTest::CScratchDir m_dir;
    std::string m_path;
};

TEST_F(ChunkFile, WalksChildrenWithPadBytesAndForms)
{
    Bytes list = Form("LIST", "INFO", {Chunk("INAM", {'a', 'b'})});
    auto f = Open(Form("RIFF", "TEST", {Chunk("odd ", {1, 2, 3}), list, Chunk("fmt ", Bytes(16, 7))}));
    CForm* root = f->CreateRoot(1);
    ASSERT_TRUE(root->IsHeaderComplete());
    EXPECT_EQ(root->GetFormTypeText(), "TEST");
    auto children = Walk(*root);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].id, "odd ");
    EXPECT_EQ(children[0].dataSize, 3);
    // 8 header + 3 data + 1 pad after the first child's start.
    EXPECT_EQ(children[1].start, 12 + 12);
    EXPECT_EQ(children[1].id, "LIST");
    EXPECT_EQ(children[1].formType, "INFO");
    EXPECT_EQ(children[2].id, "fmt ");
    EXPECT_EQ(children[2].formType, "");

    // Depth-first: the LIST's child comes before the next sibling.
    auto deep = Walk(*root, 0);
    ASSERT_EQ(deep.size(), 4u);
    EXPECT_EQ(deep[2].id, "INAM");
    EXPECT_EQ(deep[3].id, "fmt ");
}

TEST_F(ChunkFile, WalkStaysInsideDeclaredSizeAndFileEnd)
{
    struct {
        const char* name;
        Bytes bytes;
        size_t children;
    } cases[] = {
        // Empty form (size 4): no child.
        {"empty form", Form("RIFF", "TEST", {}), 0},
        // Declared form size covers only the first child.
        {"short form", Form("RIFF", "TEST", {Chunk("aaaa", {1, 2}), Chunk("bbbb", {3, 4})}, false, 4 + 10), 1},
        // Declared form size runs far past the file's end.
        {"long form", Form("RIFF", "TEST", {Chunk("aaaa", {1, 2})}, false, 0x7FFFFFF0), 1},
        // A child whose size runs past the file: cut at the file's end.
        {"huge child", Form("RIFF", "TEST", {Chunk("aaaa", {1, 2}, false, 0xFFFFFFF0)}), 1},
        // A trailing partial header ends the walk.
        {"partial header", [] {
             // The declared size leaves 6 bytes after the first child and the file holds 5 of
             // them, while a chunk header needs 8.
             Bytes b = Form("RIFF", "TEST", {Chunk("aaaa", {1, 2})}, false, 4 + 10 + 6);
             Id(b, "bbbb");
             b.push_back(1);
             return b;
         }(), 1},
    };
    for (auto& c : cases) {
        auto f = Open(c.bytes);
        auto children = Walk(*f->CreateRoot(1));
        EXPECT_EQ(children.size(), c.children) << c.name;
        // Sizes must be cut to what the file holds: the child that claims 0xFFFFFFF0 bytes starts
        // at 12 in a file of 22, so at most 2 data bytes may be reported.
        for (const auto& ch : children)
            EXPECT_LE(ch.start + 8 + ch.dataSize, int64_t(c.bytes.size())) << c.name;
    }
}

TEST_F(ChunkFile, SizesNearTwoGigabytesDoNotOverflow)
{
    // The child's size plus its 8-byte header is 0x80000004, just past the signed 32-bit maximum,
    // and the form's size would be -1 if taken as signed. Both have to be cut to the 22 bytes of
    // the file.
    auto f = Open(Form("RIFF", "TEST", {Chunk("aaaa", {1, 2}, false, 0x7FFFFFFC)}, false, 0xFFFFFFFF));
    CForm* root = f->CreateRoot(1);
    EXPECT_EQ(root->GetDataSize(), 4 + 8 + 2);
    auto children = Walk(*root);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].dataSize, 2);
}

TEST_F(ChunkFile, NewChunkInEmptyFormGrowsEveryEnclosingSize)
{
    auto f = Open(Form("RIFF", "TEST", {}), "r+b");
    CForm* root = f->CreateRoot(1);
    // The new chunk is placed at the form's current position, so the form has to be moved to its
    // end first.
    root->SeekEnd();
    // Constructing the chunk already writes its 8-byte header and updates the form: the file grows
    // from 12 to 20 bytes and the form's size from 4 to 12, while the chunk's own size at offset
    // 16 is 0.
    CChunk chunk(1, root, MakeFourCC("new "));
    Bytes b = Contents();
    ASSERT_EQ(b.size(), 20u);
    EXPECT_EQ(GetLE32(b, 4), 12u);
    EXPECT_EQ(GetLE32(b, 16), 0u);

    Bytes data(16, 0x5A);
    EXPECT_EQ(chunk.WriteOrInsert(data.data(), 16), 16);
    b = Contents();
    EXPECT_EQ(b.size(), 12u + 24u);
    EXPECT_EQ(GetLE32(b, 16), 16u);
    EXPECT_EQ(GetLE32(b, 4), 28u);
}

TEST_F(ChunkFile, InsertMovesFollowingChunksAndWriteOverwritesThenInserts)
{
    Bytes first = Chunk("aaaa", {1, 2, 3, 4, 5, 6, 7, 8});
    Bytes second = Chunk("bbbb", {9, 9});
    auto f = Open(Form("RIFF", "TEST", {first, second}), "r+b");
    CForm* root = f->CreateRoot(1);
    auto it = root->begin();
    // Attaches to the chunk already in the file under the iterator rather than creating one. Its
    // header is at 12 and its data at 20.
    CChunk chunk(1, it.SeekToCurrent());
    ASSERT_EQ(chunk.GetDataSize(), 8);
    // 10 bytes starting 4 bytes before the end: 4 overwritten, 6 inserted.
    chunk.Seek(4);
    Bytes data = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    EXPECT_EQ(chunk.WriteOrInsert(data.data(), 10), 10);
    Bytes b = Contents();
    // Only the 6 inserted bytes count towards the sizes: the chunk goes from 8 to 14 and the form
    // from 30 to 36.
    EXPECT_EQ(GetLE32(b, 4), 4u + 8u + 14u + 10u);
    EXPECT_EQ(GetLE32(b, 16), 14u);
    Bytes expected = {1, 2, 3, 4, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    EXPECT_EQ(Bytes(b.begin() + 20, b.begin() + 34), expected);
    // The following chunk moved back by 6 bytes, unchanged.
    EXPECT_EQ(Bytes(b.begin() + 34, b.end()), second);
}

TEST_F(ChunkFile, PaddedWriteAndRead)
{
    auto f = Open(Form("RIFF", "TEST", {}), "r+b");
    CForm* root = f->CreateRoot(1);
    root->SeekEnd();
    CChunk chunk(1, root, MakeFourCC("pad "));
    Bytes data = {1, 2, 3, 4, 5};
    // The written count includes the pad byte, 5 + 1 = 6, whereas ReadPadded below returns the 5
    // data bytes alone. It still moves past the pad, so Tell gives 6.
    EXPECT_EQ(chunk.WritePadded(data.data(), 5, 1), 6);
    EXPECT_EQ(Contents().size(), 12u + 8u + 6u);
    chunk.Seek(0);
    uint8_t back[5] = {};
    EXPECT_EQ(chunk.ReadPadded(back, 5, 1), 5);
    EXPECT_EQ(chunk.Tell(), 6);
    EXPECT_EQ(Bytes(back, back + 5), data);
}

TEST_F(ChunkFile, AppendPrependAndInsertChunk)
{
    auto f = Open(Form("RIFF", "TEST", {Chunk("mid ", {1, 2})}), "r+b");
    CForm* root = f->CreateRoot(1);
    // A chunk made without a parent gets its place in the file only when Prepend, Append or
    // InsertChunk takes it.
    CChunk first(1, MakeFourCC("1st "));
    EXPECT_TRUE(root->Prepend(first));
    CChunk last(1, MakeFourCC("last"));
    EXPECT_TRUE(root->Append(last));
    {
        auto it = root->begin();
        ++it;  // at "mid "
        CChunk before(1, MakeFourCC("bef "));
        EXPECT_TRUE(it.InsertChunk(before));
    }
    std::vector<std::string> ids;
    for (const auto& c : Walk(*root))
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"1st ", "bef ", "mid ", "last"}));
    Bytes b = Contents();
    // A form's size leaves out its own id and size field, hence the 8.
    EXPECT_EQ(GetLE32(b, 4), b.size() - 8);
}

TEST(FourCC, TextAndContainers)
{
    EXPECT_EQ(FourCCToString(MakeFourCC("data")), "data");
    EXPECT_TRUE(IsContainerId(MakeFourCC("LIST")));
    EXPECT_TRUE(IsContainerId(MakeFourCC("AIFF")));
    EXPECT_FALSE(IsContainerId(MakeFourCC("fmt ")));
}

// Positioned reads and writes leave the file position alone; a positioned write that
// stores nothing (a file opened to read) is reported as an error of the file.
TEST_F(ChunkFile, PositionedReadsAndWritesKeepThePosition)
{
    auto f = Open(Bytes{'a', 'b', 'c', 'd', 'e', 'f'}, "r+b");
    EXPECT_TRUE(f->SeekAbs(2));
    EXPECT_EQ(f->WriteAt(4, "XY", 2), 2);
    // Reading from offset 0 must not disturb the position 2 set above, which the plain Write
    // further down depends on to replace the 'c'.
    uint8_t two[2] = {};
    EXPECT_EQ(f->ReadAt(0, two, 2), 2);
    EXPECT_EQ(two[1], 'b');
    EXPECT_EQ(f->TellAbs(), 2);
    EXPECT_EQ(f->Write("Z", 1), 1);
    EXPECT_EQ(f->TellAbs(), 3);
    EXPECT_EQ(f->GetLength(), 6);
    EXPECT_EQ(f->WriteAt(6, "!", 1), 1);
    EXPECT_EQ(f->GetLength(), 7);
    EXPECT_FALSE(f->HasError());
    // Closes the file before its final content is compared and before Open stores new bytes under
    // the same path.
    f.reset();
    EXPECT_EQ(Contents(), (Bytes{'a', 'b', 'Z', 'd', 'X', 'Y', '!'}));

    auto r = Open(Bytes{'a', 'b'}, "rb");
    EXPECT_EQ(r->WriteAt(0, "Q", 1), 0);
    EXPECT_TRUE(r->HasError());
    EXPECT_EQ(Contents(), (Bytes{'a', 'b'}));
}

TEST(RiffFile, MissingFileReportsError)
{
    CFile f("/nonexistent/folder/x.wav", "rb");
    EXPECT_FALSE(f.IsOpened());
    EXPECT_TRUE(f.HasError());
    EXPECT_FALSE(f.GetLastErrorText().empty());
}

}  // namespace
