// The zone clipboard: copy with media entries, paste within and across projects.

#include <algorithm>

#include "ManagerFakes.h"
#include "project/ZoneClipboard.h"

namespace ProjectTest {
namespace {

// Checks that a copied zone can be pasted into the same or another project with its strokes still
// playing the right audio files. Copy stores the zone with one entry per media file.
// PrepareForPaste matches those entries with the current project, adds the files it lacks and
// returns the zone that AddZoneCopyAtKey then inserts. The tests compare media counts and the file
// paths behind the strokes, because ids differ between projects.
class CCountingReceiver : public IClipboardHandlerUI {
public:
    void OnClipboardChanged() override { ++m_calls; }
    int m_calls = 0;
};

class ZoneClipboardTest : public CManagerFixture {
protected:
    CZoneClipboard m_clipboard;
    Kivo::TScopedService<CZoneClipboard> m_installClipboard{m_clipboard};

    ZoneClipboardTest()
    {
        for (const char* name : {"a.wav", "b.wav", "c.wav", "other.wav"}) {
            WriteWav(Path(name), 44100, 32);
        }
    }

    static CZoneClipboard& Clipboard() { return *CZoneClipboard::Get(); }
    // There must be a zone at this key, since the result of the lookup is dereferenced unchecked.
    CZone& Zone(int key) { return *Project().GetZoneByRootKey(key); }
    // The audio paths the zone's strokes play in the current project, sorted.
    std::vector<wxString> StrokePaths(const CZone& zone)
    {
        std::vector<wxString> paths;
        for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd(); ++it) {
            const CMediaFile* media = Project().GetMediaFile((*it)->GetInt(kStrokeFileID));
            // A file id unknown to the project turns into a question mark, so a bad mapping shows
            // up as a failed comparison.
            paths.push_back(media ? media->GetFullName() : wxString("?"));
        }
        // Stroke order depends on media ids, which differ between projects; sorting makes the
        // lists comparable.
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    void AddStrokes(int key, const std::vector<const char*>& files)
    {
        for (const char* file : files) {
            AddSample(Path(file), key);
        }
    }
};

TEST_F(ZoneClipboardTest, CopyKeepsOneEntryPerMediaFileAndTellsTheReceiver)
{
    CCountingReceiver receiver;
    Clipboard().SetUI(&receiver);
    EXPECT_EQ(receiver.m_calls, 1);
    EXPECT_FALSE(Clipboard().HasZone());
    EXPECT_EQ(Clipboard().PrepareForPaste(), nullptr);
    // Four strokes use two files, so the copy must hold two media entries.
    AddStrokes(60, {"a.wav", "a.wav", "b.wav", "a.wav"});
    ASSERT_EQ(Zone(60).GetStrokeCount(), 4);
    EXPECT_TRUE(Clipboard().Copy(Zone(60)));
    EXPECT_EQ(receiver.m_calls, 2);
    EXPECT_TRUE(Clipboard().HasZone());
    ASSERT_EQ(Clipboard().GetMediaCopies().size(), 2u);
    EXPECT_EQ(Clipboard().GetMediaCopies()[0].GetFullName(), Path("a.wav"));
    EXPECT_EQ(Clipboard().GetMediaCopies()[1].GetFullName(), Path("b.wav"));
    // The receiver is local and would otherwise be called after its lifetime.
    Clipboard().SetUI(nullptr);
}

TEST_F(ZoneClipboardTest, PasteIntoTheSameProjectAddsNoMedia)
{
    AddStrokes(60, {"a.wav", "b.wav"});
    Clipboard().Copy(Zone(60));
    // Taken before the paste is prepared, so that both the preparation and the insertion are shown
    // to add no file.
    const int media = Project().GetMediaFileCount();
    const CZone* prepared = Clipboard().PrepareForPaste();
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(Project().GetMediaFileCount(), media);
    ASSERT_TRUE(Project().AddZoneCopyAtKey(prepared, 40));
    EXPECT_EQ(StrokePaths(Zone(40)), StrokePaths(Zone(60)));
    EXPECT_EQ(Project().GetMediaFileCount(), media);
}

TEST_F(ZoneClipboardTest, PasteIntoAnotherProjectAddsEachFileOnce)
{
    AddStrokes(60, {"a.wav", "b.wav", "c.wav"});
    Clipboard().Copy(Zone(60));
    // The clipboard must outlive the project it was filled from, so it cannot rely on that
    // project's media list.
    m_manager->NewProject(1);
    AddStrokes(70, {"other.wav"});  // ids of the new project differ from the copied ones
    const CZone* prepared = Clipboard().PrepareForPaste();
    ASSERT_NE(prepared, nullptr);
    // The file already there and the three copied ones make 1 + 3 = 4.
    EXPECT_EQ(Project().GetMediaFileCount(), 4);
    ASSERT_TRUE(Project().AddZoneCopyAtKey(prepared, 50));
    EXPECT_EQ(StrokePaths(Zone(50)), (std::vector<wxString>{Path("a.wav"), Path("b.wav"), Path("c.wav")}));
    // A second paste finds every file.
    prepared = Clipboard().PrepareForPaste();
    // Now the files are matched by what the first paste added, and the count stays at 4.
    EXPECT_EQ(Project().GetMediaFileCount(), 4);
    ASSERT_TRUE(Project().AddZoneCopyAtKey(prepared, 40));
    EXPECT_EQ(StrokePaths(Zone(40)), StrokePaths(Zone(50)));
    // The pasted strokes are found by their new ids, in the zone that holds them.
    EXPECT_TRUE(Project().IsIdIndexConsistent());
    // Both pastes are checked, since strokes that shared ids between the two zones would be found
    // in the wrong one.
    for (int key : {40, 50}) {
        for (auto it = Zone(key).StrokeBegin(); it != Zone(key).StrokeEnd(); ++it) {
            EXPECT_EQ(Project().GetStroke((**it).GetId()), it->get());
            EXPECT_EQ(Project().GetStrokeZone((**it).GetId()), &Zone(key));
        }
    }
}

TEST_F(ZoneClipboardTest, StrokesSharingOneFileFollowTheFirst)
{
    AddStrokes(60, {"a.wav", "a.wav", "a.wav"});
    Clipboard().Copy(Zone(60));
    EXPECT_EQ(Clipboard().GetMediaCopies().size(), 1u);
    m_manager->NewProject(1);
    AddStrokes(70, {"other.wav"});
    const CZone* prepared = Clipboard().PrepareForPaste();
    // One file was present and one is added, not one per stroke: 1 + 1 = 2. All three strokes must
    // still be moved to the new id; one left behind would show another path.
    EXPECT_EQ(Project().GetMediaFileCount(), 2);
    ASSERT_TRUE(Project().AddZoneCopyAtKey(prepared, 50));
    EXPECT_EQ(StrokePaths(Zone(50)), (std::vector<wxString>(3, Path("a.wav"))));
}

TEST_F(ZoneClipboardTest, FileAlreadyPresentUnderAnotherIdIsUsed)
{
    AddStrokes(60, {"a.wav", "b.wav"});
    Clipboard().Copy(Zone(60));
    m_manager->NewProject(1);
    // The project holds three files, one of them also in the clipboard. Matching has to go by
    // file, not by the copied id, so the count grows from 3 to 4.
    AddStrokes(70, {"other.wav", "b.wav", "c.wav"});  // b.wav holds another id here
    const CZone* prepared = Clipboard().PrepareForPaste();
    EXPECT_EQ(Project().GetMediaFileCount(), 4);  // only a.wav is new
    ASSERT_TRUE(Project().AddZoneCopyAtKey(prepared, 50));
    EXPECT_EQ(StrokePaths(Zone(50)), (std::vector<wxString>{Path("a.wav"), Path("b.wav")}));
}

}  // namespace
}  // namespace ProjectTest
