// Undo and redo by project snapshots: the stack limit, the classification of notifications,
// round trips, the redo rules, the name kept on restore and the checksum list.

#include <wx/filefn.h>

#include "ManagerFakes.h"
#include "project/UndoManager.h"

namespace ProjectTest {
namespace {

// Drives undo and redo through whole-project snapshots and checks which changes become steps. The
// fixture installs an undo manager as the shared service, adds one sample at key 60 and starts the
// history with that state. Tests then change the gain or the structure, flush the notifications so
// that the manager sees them, and compare counts and values. Undo and redo replace the project, so
// the tests fetch it and its strokes anew after a restore.
class CCountingUI : public IUndoUI {
public:
    void OnUndoStateChanged() override { ++m_calls; }
    int m_calls = 0;
};

class UndoManagerTest : public CManagerFixture {
protected:
    CUndoManager m_undo;
    // Declared after the manager it refers to, so that it is destroyed first.
    Kivo::TScopedService<CUndoManager> m_installUndo{m_undo};

    UndoManagerTest()
    {
        WriteWav(Path("a.wav"), 44100, 32);
        AddSample(Path("a.wav"), 60);
        Flush();
        // Clear drops the steps recorded during setup, and Reset then stores the present state as
        // the first snapshot. Without this order the tests would not start from a count of 1.
        Undo().Clear();
        Undo().Reset();
    }
    static CUndoManager& Undo() { return *CUndoManager::Get(); }
    // Looked up on each call, because a reference kept across an undo would point into the
    // replaced project.
    CStroke& Stroke() { return **Project().GetZoneByRootKey(60)->StrokeBegin(); }
    double Gain() { return Stroke().GetParam(kStrokeGain).GetNumber(); }
    void SetGain(double gain)
    {
        // The flush belongs to the edit: the manager records on delivery, so two edits without it
        // could not be told apart as steps.
        Project().SetStrokeParam(Stroke(), kStrokeGain, CParamValue::Real(gain), EStrokeSet::kPlain);
        Flush();
    }
};

TEST_F(UndoManagerTest, FocusIsCompleteAfterTheFirstSample)
{
    EXPECT_TRUE(Project().IsFocusValid());
    // The single snapshot is the current state itself, so undo needs a count of at least 2.
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_FALSE(Undo().CanRedo());
}

TEST_F(UndoManagerTest, ThirtyOneEditsKeepThirty)
{
    // The first state and 31 edits make 32 snapshots, and the limit of 30 drops the two oldest,
    // gains 1.0 and 0.51. The oldest one left is 0.5 + 0.01 * 2 = 0.52, reached after 29 undos
    // because the newest snapshot is the current state.
    for (int i = 1; i <= 31; ++i) {
        SetGain(0.5 + 0.01 * i);
    }
    EXPECT_EQ(Undo().GetUndoCount(), 30);
    int undos = 0;
    while (Undo().CanUndo()) {
        Undo().Undo();
        Flush();
        ++undos;
    }
    EXPECT_EQ(undos, 29);
    EXPECT_DOUBLE_EQ(Gain(), 0.52);  // the state before the first edit is gone
    EXPECT_EQ(Undo().GetRedoCount(), 29);
}

TEST_F(UndoManagerTest, UndoAndRedoOfStructuralEditsKeepIdLookupsRight)
{
    // Every stroke and zone reached by a scan is what the id lookups answer, and no
    // lookup answers an object of a replaced project.
    auto expectLookupsRight = [this] {
        CProject& project = Project();
        EXPECT_TRUE(project.IsIdIndexConsistent());
        int strokes = 0;
        for (auto zit = project.GetZoneBegin(); zit != project.GetZoneEnd(); ++zit) {
            EXPECT_EQ(project.GetZone((**zit).GetId()), zit->get());
            for (auto it = (**zit).StrokeBegin(); it != (**zit).StrokeEnd(); ++it, ++strokes) {
                EXPECT_EQ(project.GetStroke((**it).GetId()), it->get());
                EXPECT_EQ(project.GetStrokeZone((**it).GetId()), zit->get());
            }
        }
        // The scan counted strokes up and this loop counts down for each id that still answers. A
        // remainder other than 0 means an id that finds no stroke or one that the scan never
        // reached.
        for (int id = 1; id <= project.GetMaxStrokeId(); ++id)
            strokes -= project.GetStroke(id) ? 1 : 0;
        EXPECT_EQ(strokes, 0);
        EXPECT_TRUE(project.IsIdIndexConsistent());
    };
    expectLookupsRight();
    AddSample(Path("a.wav"), 72);
    Flush();
    ASSERT_TRUE(Project().RemoveZoneAtKey(60, ERefocus::kNote, EMediaPurge::kKeep, false));
    Flush();
    expectLookupsRight();
    ASSERT_TRUE(Undo().CanUndo());
    Undo().Undo();
    Flush();
    ASSERT_NE(Project().GetZoneByRootKey(60), nullptr);
    expectLookupsRight();
    Undo().Undo();
    Flush();
    EXPECT_EQ(Project().GetZoneByRootKey(72), nullptr);
    expectLookupsRight();
    ASSERT_TRUE(Undo().CanRedo());
    Undo().Redo();
    Flush();
    expectLookupsRight();
}

TEST_F(UndoManagerTest, ClassificationOfNotifications)
{
    const int before = Undo().GetUndoCount();
    const int key = Project().GetFocusNoteKey();
    // Picks whichever key does not have the focus, so that the call really changes it.
    Project().FocusNote(key == 60 ? 59 : 60, true);  // the note focus alone
    Flush();
    EXPECT_EQ(Undo().GetUndoCount(), before);
    Project().RefreshGraph();  // a redraw without parameter changes
    Flush();
    Project().RefreshAll();
    Flush();
    Project().SetSystemParam(kSystemVsmpSize, CParamValue::Int(12345));
    Flush();
    EXPECT_EQ(Undo().GetUndoCount(), before);
    SetGain(0.7);
    EXPECT_EQ(Undo().GetUndoCount(), before + 1);

    // Two skips before one notification skip only that one.
    Undo().SkipNext();
    // The skip is a flag, not a counter: 0.8 passes unrecorded and 0.9 becomes a step again.
    Undo().SkipNext();
    SetGain(0.8);
    EXPECT_EQ(Undo().GetUndoCount(), before + 1);
    SetGain(0.9);
    EXPECT_EQ(Undo().GetUndoCount(), before + 2);
}

TEST_F(UndoManagerTest, IncompleteFocusIsNotAStep)
{
    Project().ClearFocus();
    Flush();
    const int before = Undo().GetUndoCount();
    // The gain does change here, but without a complete focus the state is not stored.
    SetGain(0.3);
    EXPECT_EQ(Undo().GetUndoCount(), before);
}

TEST_F(UndoManagerTest, UndoUndoRedoRedoRoundTrips)
{
    CCountingUI ui;
    Undo().SetUI(&ui);
    EXPECT_EQ(ui.m_calls, 1);
    SetGain(0.6);
    SetGain(0.7);
    SetGain(0.8);
    // A separate clone is needed for the comparison, since the four restores replace the project.
    std::unique_ptr<CProject> before(Project().Clone());
    ui.m_calls = 0;
    Undo().Undo();
    Flush();
    EXPECT_DOUBLE_EQ(Gain(), 0.7);
    Undo().Undo();
    Flush();
    EXPECT_DOUBLE_EQ(Gain(), 0.6);
    Undo().Redo();
    Flush();
    Undo().Redo();
    Flush();
    EXPECT_FALSE(Undo().CanRedo());
    CSyncInfo diff;
    EXPECT_TRUE(Project().Diff(*before, diff).IsEmpty());
    EXPECT_GE(ui.m_calls, 4);
    // The receiver is a local object, so it must be detached before it goes out of scope.
    Undo().SetUI(nullptr);
}

TEST_F(UndoManagerTest, EditAfterUndoEmptiesRedo)
{
    SetGain(0.6);
    SetGain(0.7);
    Undo().Undo();
    Flush();
    EXPECT_TRUE(Undo().CanRedo());
    const int count = Undo().GetUndoCount();
    // A change notification that leaves the project as it is: no copy, but redo is gone.
    CSyncInfo same;
    same.Add(CSyncItem::Stroke(Stroke().GetId(), kStrokeGain));
    // Redo is emptied by the arrival of a change notification, whereas a snapshot is added just
    // when the project differs from the last one. The count therefore stays the same here.
    Project().PostSync(same);
    Flush();
    EXPECT_FALSE(Undo().CanRedo());
    EXPECT_EQ(Undo().GetUndoCount(), count);
    SetGain(0.65);
    EXPECT_EQ(Undo().GetUndoCount(), count + 1);
}

TEST_F(UndoManagerTest, RestoringTheCurrentStateRecordsIt)
{
    SetGain(0.6);
    Undo().Undo();
    Flush();
    const int count = Undo().GetUndoCount();
    Undo().SkipNext();
    // The project now equals the redo state while the newest undo snapshot still holds gain 1.0.
    // Redo has to record the state although nothing visible changes; otherwise the next undo would
    // have no earlier step to return to.
    SetGain(0.6);  // the redo state, reached without a recorded step
    Undo().Redo();
    Flush();
    EXPECT_FALSE(Undo().CanRedo());
    EXPECT_EQ(Undo().GetUndoCount(), count + 1);
    Undo().Undo();
    Flush();
    EXPECT_DOUBLE_EQ(Gain(), 1.0);  // the first state
    SetGain(0.55);  // a later edit empties redo again
    EXPECT_FALSE(Undo().CanRedo());
}

TEST_F(UndoManagerTest, RestoreKeepsTheCurrentFilePath)
{
    SetGain(0.6);
    wxMkdir(Path("S"));
    ASSERT_EQ(m_manager->SaveToPath(Path("S/Saved.vsmpproj"), false, CProjectManager::kModeSave), 0);
    Flush();
    // The 0.6 state was first recorded before the save, under the earlier name. Undo must bring
    // back its gain without bringing back that name, title or unnamed state.
    SetGain(0.7);
    Undo().Undo();
    Flush();
    EXPECT_DOUBLE_EQ(Gain(), 0.6);
    EXPECT_EQ(m_manager->GetProjectName(), Path("S/Saved.vsmpproj"));
    EXPECT_EQ(m_manager->GetTitle(), "Saved - Vask Sample Editor");
    EXPECT_TRUE(m_manager->HasUserFileName());
}

TEST_F(UndoManagerTest, ChecksumsAreRecordedAndNeverRestored)
{
    Project().SetInstrumentParamValue(kInstCrcProj, CParamValue::UInt(1234));
    Flush();
    Project().SetInstrumentParamValue(kInstCrcProj, CParamValue::UInt(5678));
    Flush();
    EXPECT_TRUE(Undo().HasProjectCrc(1234));
    EXPECT_TRUE(Undo().HasProjectCrc(5678));
    EXPECT_FALSE(Undo().HasProjectCrc(0xFFFFFFFFu));
    const int count = Undo().GetUndoCount();
    EXPECT_EQ(count, 1);  // checksum changes alone are not steps

    // The encoded-file checksum differs from every snapshot: the next accepted change stores.
    Project().SetInstrumentParamValue(kInstCrc, CParamValue::UInt(42));
    Flush();
    EXPECT_EQ(Undo().GetUndoCount(), count);
    // Reset compares the project with the last snapshot and, because of the 42, stores a second
    // one. The undo after the next edit returns to that snapshot, yet the checksum reads
    // 0xFFFFFFFF, since restoring does not bring checksums back.
    Undo().Reset();
    EXPECT_EQ(Undo().GetUndoCount(), count + 1);
    SetGain(0.9);
    Undo().Undo();
    Flush();
    EXPECT_EQ(Project().GetInstrumentParamValue(kInstCrc).AsUInt(), 0xFFFFFFFFu);

    // Clear empties the list of checksums along with the snapshots.
    Undo().Clear();
    EXPECT_FALSE(Undo().HasProjectCrc(1234));
    EXPECT_EQ(Undo().GetUndoCount(), 0);
}

}  // namespace
}  // namespace ProjectTest
