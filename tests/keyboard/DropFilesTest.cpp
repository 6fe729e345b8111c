// Audio files dropped on a key: the filter over the dropped paths and the drop target's
// answers, with real files and folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "KeyboardFixture.h"
#include "keyboard/DropFiles.h"
#include "keyboard/KeyboardPanelBase.h"

namespace KbdTest {
namespace {

namespace fs = std::filesystem;

// Gives a test a fresh folder for real files and a drop logic over the fixture's engine. m_base is
// declared before m_drop because members are built in declaration order and m_drop takes a
// reference to it.
class DropFilesTest : public CKeyboardFixture {
protected:
    DropFilesTest() : m_base(*m_engine), m_drop(*m_engine, m_base)
    {
        // KeyPt reads the key shapes, so they must be computed before a test asks for a point.
        m_base.GetGeometry().ComputeShapes();
        // The process id keeps test processes running side by side out of one another's folder. A
        // leftover folder under a reused id is removed first.
        m_dir = fs::temp_directory_path() / (std::string("vask-kbd-drop-").append(std::to_string(::getpid())));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~DropFilesTest() override { fs::remove_all(m_dir); }

    wxString Make(const std::string& relative)
    {
        // The parent folders come first because an ofstream creates none. The stream is a
        // temporary, so the file is written and closed before its path is returned.
        const fs::path p = m_dir / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
        return wxString(p.string());
    }
    // Builds the path without creating anything, which lets a test name a file that does not
    // exist.
    wxString Dir(const std::string& relative = "") { return wxString((m_dir / relative).string()); }
    static wxArrayString List(std::initializer_list<wxString> items)
    {
        wxArrayString a;
        for (const auto& s : items)
            a.Add(s);
        return a;
    }
    Kbd::SPoint KeyPt(int key) { return m_base.GetGeometry().GetShape(key).pt[8]; }

    Kbd::CKeyboardPanelBase m_base;
    Kbd::CDropLogic m_drop;
    fs::path m_dir;
};

TEST_F(DropFilesTest, AudioFilesAreGroupedByExtensionAndComparedExactly)
{
    // Dropped as b.aif, a.wav, c.aiff, the files come back as a, c, b: the order of the extension
    // groups, neither the drop order nor the alphabetical one.
    const wxString b = Make("b.aif"), a = Make("a.wav"), c = Make("c.aiff"), upper = Make("X.WAV");
    const wxString text = Make("notes.txt");
    const struct {
        const char* what;
        wxArrayString dropped;
        wxArrayString expected;
    } cases[] = {
        {"grouped wav, aiff, aif", List({b, a, c}), List({a, c, b})},
        {"an upper-case extension is not taken", List({upper}), List({})},
        {"text only", List({text}), List({})},
        {"a missing file", List({Dir("gone.wav")}), List({})},
    };
    for (const auto& c2 : cases)
        EXPECT_EQ(c2.expected, Kbd::GetAudioFiles(c2.dropped)) << c2.what;
}

TEST_F(DropFilesTest, FoldersAreWalkedWithoutFollowingLinksToFolders)
{
    const wxString w = Make("top/one.wav");
    const wxString f = Make("top/sub/deep/two.aiff");
    Make("top/sub/readme.txt");
    Make("top/sub/three.mp3");
    // The link leads back to the folder being walked; following it would find one.wav again under
    // top/sub/up.
    fs::create_directory_symlink(m_dir / "top", m_dir / "top" / "sub" / "up");
    const wxArrayString files = Kbd::GetAudioFiles(List({Dir("top")}));
    EXPECT_EQ(List({w, f}), files);
}

TEST_F(DropFilesTest, DropTargetAnswers)
{
    // The only zone covers keys 58 to 62, so key 50 is free.
    MakeZones({{60, 58, 62}});
    P().FocusNote(60, false);
    Flush();
    const wxString wav = Make("kick.wav");
    const wxString text = Make("notes.txt");

    // Over a key: the file-drop preview; above the keys: none, and the preview goes.
    EXPECT_TRUE(m_drop.DragOver(KeyPt(50)));
    EXPECT_EQ(1, m_engine->GetActiveLayoutIndex());
    EXPECT_FALSE(m_drop.DragOver(Kbd::SPoint{KeyPt(50).x, 1}));
    EXPECT_EQ(0, m_engine->GetActiveLayoutIndex());
    EXPECT_TRUE(m_drop.DragOver(KeyPt(50)));
    m_drop.Leave();
    EXPECT_EQ(0, m_engine->GetActiveLayoutIndex());

    // Only text files: refused, the preview removed, nothing posted.
    EXPECT_TRUE(m_drop.DragOver(KeyPt(50)));
    EXPECT_FALSE(m_drop.Data(KeyPt(50), List({text})));
    EXPECT_EQ(0, m_engine->GetActiveLayoutIndex());
    Flush();
    EXPECT_TRUE(m_view.m_events.empty());

    // No key under the point: refused.
    EXPECT_FALSE(m_drop.Data(Kbd::SPoint{KeyPt(50).x, 1}, List({wav})));

    // An audio file: one kind-4 event, posted rather than processed.
    EXPECT_TRUE(m_drop.Data(KeyPt(50), List({wav, text})));
    EXPECT_TRUE(m_view.m_events.empty()) << "posted, not processed";
    Flush();
    ASSERT_EQ(1u, m_view.m_events.size());
    const CPnlKbdEvent& e = m_view.m_events[0];
    EXPECT_EQ(CPnlKbdEvent::kFilesDropped, e.m_kind);
    EXPECT_EQ(1, e.m_area);
    EXPECT_EQ(50, e.m_note);
    // The text file dropped along with the audio file is filtered out before the event is posted.
    EXPECT_EQ(List({wav}), e.m_files);
    // One zone exists from the setup, so the count less one stays 0 only if the drop added none.
    EXPECT_EQ(0, P().GetZoneCount() - 1) << "the project is the view's to change";
}

}  // namespace
}  // namespace KbdTest
