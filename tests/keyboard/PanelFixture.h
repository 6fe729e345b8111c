/*
 * Drives a keyboard panel controller with no window at all. Scripted modifier keys, a manual
 * clock, a host and an undo manager are installed as services first, then a test panel is built on
 * the engine of the base fixture. Tests call its mouse methods with points computed from the
 * current geometry, and the window hooks record captures, pointers and events instead of carrying
 * them out. Edits to the project travel back through Flush() to the recording view, which passes
 * them to the undo manager and the engine. Setup() comes before any point on a header or border,
 * and Rebuild() after changes the layout must show.
 */
#pragma once
// A keyboard panel without a window for the gesture tests: the controller with recorded
// window hooks, scripted modifier keys, a manual clock, and a host whose undo hooks reach a
// real undo manager.
#include <algorithm>
#include <vector>

#include "KeyboardFixture.h"
#include "keyboard/PanelController.h"
#include "kivo/app/GuiHost.h"
#include "kivo/app/ManualClock.h"
#include "project/ParamIds.h"
#include "project/UndoManager.h"
#include "project/Zone.h"

namespace KbdTest {

using Kbd::SPoint;
using Kbd::SRect;
using Kbd::SSize;

// Answers from m_flags alone, so a test can press a modifier between two calls. Flags can be
// combined, and a change sends no notice.
class CScriptedKeys : public Widgets::IKeyState {
public:
    bool IsAltDown() const override { return (m_flags & Widgets::CModifierKeys::kModAlt) != 0; }
    bool IsControlDown() const override { return (m_flags & Widgets::CModifierKeys::kModControl) != 0; }
    bool IsShiftDown() const override { return (m_flags & Widgets::CModifierKeys::kModShift) != 0; }
    int m_flags = 0;
};

// Counts the calls and passes them to the current undo manager, if there is one, so that a
// gesture's request to skip a step has its real effect on the undo count.
class CUndoHost : public Kivo::CDefaultGuiHost {
public:
    void SkipNextUndo() override
    {
        ++m_skips;
        if (Project::CUndoManager* undo = Project::CUndoManager::Get())
            undo->SkipNext();
    }
    void ResetUndo() override
    {
        ++m_resets;
        if (Project::CUndoManager* undo = Project::CUndoManager::Get())
            undo->Reset();
    }
    int m_skips = 0;
    int m_resets = 0;
};

// Holds copies of the event's values, so a record stays valid after the event is gone. The posted
// flag is false for events meant to be handled before the call returns.
struct SSentEvent {
    int kind, area, key, stroke, modifiers;
    bool posted;
};

class CTestPanel : public Kbd::CPanelController {
public:
    explicit CTestPanel(Kbd::CEngine& engine) : CPanelController(engine)
    {
        GetGeometry().ComputeShapes();
        // The panel is 40 pixels wider than the keys. The point 3 pixels from its right edge
        // therefore lies 37 pixels past the last key, which gives the tests a spot with no key.
        m_size = SSize{GetKeyRight(GetHighNote()) + 40, 120};
        // The geometry keeps its own copy of the size and must be told the same value that
        // PnlGetSize() returns.
        GetGeometry().SetPanelSize(m_size);
    }
    SSize PnlGetSize() const override { return m_size; }
    bool PnlGetMousePosition(SPoint& point) const override
    {
        point = m_mouse;
        return m_shown;
    }
    void PnlCaptureMouse() override { m_capture = true; }
    void PnlReleaseMouse() override { m_capture = false; }
    bool PnlHasCapture() const override { return m_capture; }
    void PnlSetCursor(int kind) override { m_cursors.push_back(kind); }
    void PnlInvalidate() override { ++m_invalidations; }
    // The event is recorded and goes no further: nothing is processed or queued, so rows of a
    // table do not influence each other through a view.
    void PnlSendEvent(CPnlKbdEvent& e, bool post) override
    {
        m_sent.push_back({e.m_kind, e.m_area, e.m_note, e.m_stroke, e.m_modifiers, post});
    }
    // Counts how often a drop is tried and leaves the answer to the controller.
    bool CanApplyDrop(bool copy, int object, int key) override
    {
        ++m_trials;
        return CPanelController::CanApplyDrop(copy, object, key);
    }

    SSize m_size;
    SPoint m_mouse;
    bool m_shown = true;
    bool m_capture = false;
    std::vector<int> m_cursors;
    int m_invalidations = 0;
    std::vector<SSentEvent> m_sent;
    int m_trials = 0;
};

class CPanelFixture : public CKeyboardFixture {
protected:
    CPanelFixture()
        : m_keyGuard(m_keys), m_clockGuard(m_clock), m_hostGuard(m_host), m_undoGuard(m_undo), m_panelT(*m_engine)
    {
    }

    Kbd::CKeyGeometry& G() { return m_panelT.GetGeometry(); }
    CTestPanel& Pnl() { return m_panelT; }
    // Zones {root, bottom, top}; the focus on the first; the layout rebuilt; a first snapshot.
    void Setup(std::initializer_list<std::array<int, 3>> zones)
    {
        // The list must not be empty, as its first entry is read for the focus.
        MakeZones(zones);
        P().FocusNote(zones.begin()->at(0), false);
        Flush();
        m_engine->BuildLayout(P());
        // Comes last, once every notification of the setup has been delivered, so that undo counts
        // taken by a test start from the finished zones.
        m_undo.Reset();
    }
    // A fresh empty project for the next row of a table.
    void TearDownZones()
    {
        Keys(0);
        // The hover is reset while the project it refers to still exists.
        m_panelT.ResetHover();
        m_manager = std::make_unique<Project::CProjectManager>(&m_view);
        // The media id belongs to the project just replaced. Reset to -1, it makes the next
        // AddStrokeAt() add a file to the new one.
        m_media = -1;
        Flush();
        m_view.m_events.clear();
        m_panelT.m_sent.clear();
    }
    void Rebuild()
    {
        Flush();
        m_engine->BuildLayout(P());
    }
    SPoint KeyPt(int key) { return G().GetShape(key).pt[8]; }
    SPoint HeaderPt(int root)
    {
        const Project::CZone& z = ZoneAt(root);
        const SRect bar = G().GetZoneBar(z.GetInt(Project::kZoneBtmNote), z.GetInt(Project::kZoneTopNote));
        return SPoint{m_panelT.GetKeyCenterX(root), bar.y + bar.height / 2};
    }
    // Middle of the low (0) or high (1) handle of the focused zone.
    SPoint BorderPt(int side)
    {
        SRect low, high;
        EXPECT_TRUE(G().GetFocusZoneFrame(m_engine->GetActiveLayout(), low, high));
        const SRect& r = side == 0 ? low : high;
        return SPoint{r.x + r.width / 2, r.y + r.height / 2};
    }
    // The same row as from, at the x of a key's middle.
    SPoint Over(SPoint from, int key) { return SPoint{m_panelT.GetKeyCenterX(key), from.y}; }
    // The cursor kind once the pointer changer's delay has passed.
    int Cursor()
    {
        m_clock.Advance(Kbd::CCursor::kDelayMs);
        return m_panelT.GetCursorChanger().GetKind();
    }
    void Keys(int flags) { m_keys.m_flags = flags; }
    // Returns any integer parameter of the zone with this root key, such as its top note; the zone
    // must exist.
    int Root(int zoneRoot, int param) { return ZoneAt(zoneRoot).GetInt(param); }
    std::vector<int> Roots()
    {
        std::vector<int> roots;
        for (auto it = P().GetZoneBegin(); it != P().GetZoneEnd(); ++it)
            roots.push_back(Kbd::ZoneRootKey(**it));
        // Sorted so that tests can compare with a fixed list, whatever order the project keeps its
        // zones in.
        std::sort(roots.begin(), roots.end());
        return roots;
    }

    // The order of these members matters. The services are built before the guards that install
    // them, and the panel last; destruction runs the other way, so the panel goes while its
    // services are still installed.
    CScriptedKeys m_keys;
    Kivo::CManualClock m_clock;
    CUndoHost m_host;
    Project::CUndoManager m_undo;
    Kivo::TScopedService<Widgets::IKeyState> m_keyGuard;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard;
    Kivo::TScopedService<Kivo::IGuiHost> m_hostGuard;
    Kivo::TScopedService<Project::CUndoManager> m_undoGuard;
    CTestPanel m_panelT;
};

constexpr int kCtrl = Widgets::CModifierKeys::kModControl;
constexpr int kShift = Widgets::CModifierKeys::kModShift;
constexpr int kAlt = Widgets::CModifierKeys::kModAlt;

}  // namespace KbdTest
