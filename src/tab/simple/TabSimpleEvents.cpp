// The one-page editor's event table: every control, pop-up menu id and page event it
// handles, bound once on the page itself (command events climb to it from the controls,
// the graph's events come to it with id 0). Only mouse events stay bound on their own windows
// (the zone panel's click, the hover hooks on every child): they do not climb to the page.
#include <functional>
#include <vector>

#include <wx/xrc/xmlres.h>

#include "audio/MonitorEvents.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/logic/AppStateChanger.h"
#include "src/tab/simple/GraphContextMenu.h"
#include "src/tab/simple/TabSimple.h"
#include "src/tab/simple/logic/GraphHandler.h"
#include "src/tab/simple/logic/PageCommands.h"
#include "widgets/CheckBox.h"
#include "widgets/SpinEvents.h"

namespace {

using Handler = void (*)(CTabSimple&, wxEvent&);

// The cast is unchecked, so a row may use this only when its event type is sent with a
// wxCommandEvent or a class derived from it. The text, choice, slider and record status rows read
// their string or number this way.
wxCommandEvent& CommandEventOf(wxEvent& event) { return static_cast<wxCommandEvent&>(event); }
// Valid only for rows of type Widgets::EVT_SPINCTRL_CUSTOM. DeliverSpin is the caller, so a spin
// row should go through that function and not cast for itself.
Widgets::CSpinCtrlCustomEvent& SpinEventOf(wxEvent& event) { return static_cast<Widgets::CSpinCtrlCustomEvent&>(event); }

// A spin's event to its handler (value, kind); a move of a drag is written as part of the
// drag's one undo step.
void DeliverSpin(TabSimple::CPageEdits& edits, wxEvent& event, const std::function<void(double, int)>& handler)
{
    const Widgets::CSpinCtrlCustomEvent& spin = SpinEventOf(event);
    // The closure refers to locals of this function, so it has to run before DeliverSpin returns.
    // InDragMove must therefore call it at once and not keep it for later.
    const auto write = [&] { handler(spin.m_value, spin.m_kind); };
    if (spin.m_dragMove)
        edits.InDragMove(write);
    else
        write();
}

// Short form for the rows that take their event type from whatever window id it carries.
constexpr int kAny = wxID_ANY;

// The zoom method is a template argument, not a captured value, so each instantiation is an
// ordinary function that fits the Handler pointer type. A lambda that captured the method could
// not be stored in a row.
template <void (TabSimple::CGraphHandler::*zoom)()>
void Zoom(CTabSimple& page, wxEvent&)
{
    // The page may have no graph handler; the click then does nothing.
    if (TabSimple::CGraphHandler* handler = page.GetGraphHandler())
        (handler->*zoom)();
}

}  // namespace

// name: the control's layout name; without one the row is for the ids first to last
// (wxID_ANY: any id).
struct CTabSimple::SEventRow {
    // When a name is given, first and last are ignored. The 0, 0 in the named rows is filler and
    // does not mean id 0, whereas in the graph rows, which have a null name, 0, 0 really binds id
    // 0.
    const char* name;
    int first;
    // Inclusive: the graph menu row from kMenuZoomAudioFile to kMenuSplitSample takes both end ids
    // and every id between them, so an id placed inside that range also lands in OnMenuGraph.
    int last;
    wxEventType type;
    // A plain function pointer, so a row's lambda must capture nothing. The page comes in as an
    // argument, which lets one table serve any number of pages.
    Handler handler;
};

// The single source for both BindEventTable and EventSources. They walk it in the same order, so a
// row's index means the same thing in the bindings, in the hit counters and in the returned list.
const std::vector<CTabSimple::SEventRow>& CTabSimple::EventTable()
{
    using P = CTabSimple;
    // Built on the first call and constant afterwards, so references to its rows stay valid for
    // the rest of the program. A new row must name the event type its handler casts to, since
    // nothing checks the pair.
    static const std::vector<SEventRow> rows = {
        {"ID_BUTTON_PLAYSIMPLE", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnPlay(); }},
        // The click travels on to the main view, which generates and transfers.
        {"ID_BUTTON_SAMPLE_TRANSFER", 0, 0, wxEVT_BUTTON, [](P&, wxEvent& e) { e.Skip(); }},
        {"ID_BUTTON_CANCEL", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnCancel(); }},
        {"ID_BUTTON_RECORD", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnRecord(); }},
        {"ID_CHECKBOX_LOOP_QUANTIZE", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnChkLoopQuantize(); }},
        {"ID_CHECKBOX_LOOP_OUTLINE", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnChkLoopOutline(); }},
        {"ID_CHECKBOX_DYNAMICS", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnChkDynamics(); }},
        {"ID_SPIN_SAMPLE_GAIN", 0, 0, Widgets::EVT_SPINCTRL_CUSTOM,
         [](P& p, wxEvent& e) { DeliverSpin(p.m_edits, e, [&p](double v, int k) { p.OnSpinSampleGain(v, k); }); }},
        {"ID_SPIN_SIMPLE_DETUNE", 0, 0, Widgets::EVT_SPINCTRL_CUSTOM,
         [](P& p, wxEvent& e) { DeliverSpin(p.m_edits, e, [&p](double v, int k) { p.OnSpinDetune(v, k); }); }},
        {"ID_TEXT_CTRL_CUSTOM", 0, 0, wxEVT_TEXT, [](P& p, wxEvent& e) { p.OnTextName(CommandEventOf(e).GetString()); }},
        {"ID_COMBO_CATEGORY", 0, 0, wxEVT_CHOICE, [](P& p, wxEvent& e) { p.OnComboCategory(CommandEventOf(e).GetInt()); }},
        {"ID_COMBO_WAVFILE", 0, 0, wxEVT_CHOICE, [](P& p, wxEvent& e) { p.OnComboWavFile(CommandEventOf(e).GetInt()); }},
        {"ID_BUTTON_SHOW2", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnShowFile(); }},
        {"ID_BUTTON_REANALYZE", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.ReanalyzeRootKey(); }},
        {"ID_TOGGLEBUTTON_LOOP_ENABLE", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnLoopEnable(); }},
        {"ID_TOGGLEBUTTON_FADEIN", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnFadeIn(); }},
        {"ID_TOGGLEBUTTON_FADEOUT", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnFadeOut(); }},
        {"ID_TOGGLEBUTTON_UNPITCHED", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnUnpitched(); }},
        {"ID_SPIN_FADEOUT", 0, 0, Widgets::EVT_SPINCTRL_CUSTOM,
         [](P& p, wxEvent& e) { DeliverSpin(p.m_edits, e, [&p](double v, int k) { p.OnSpinFadeOut(v, k); }); }},
        {"ID_BITMAP_BUTTON_OPEN_DROPDOWN", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnOpenDropdown(); }},
        {"ID_BITMAP_BUTTON_SAVE_DROPDOWN", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnSaveDropdown(); }},
        {"ID_BITMAP_BUTTON_HELP_DROPDOWN", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnHelpDropdown(); }},
        {"ID_TOOL_BUTTON_TOOLS", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnTools(); }},
        {"ID_BITMAP_BUTTON_TOOLS_DROPDOWN", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnTools(); }},
        {"ID_BITMAP_BUTTON_IMPORT_DROPDOWN", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnImportDropdown(); }},
        {"ID_SPIN_LOOP_XFADE", 0, 0, Widgets::EVT_SPINCTRL_CUSTOM,
         [](P& p, wxEvent& e) { DeliverSpin(p.m_edits, e, [&p](double v, int k) { p.OnSpinLoopXFade(v, k); }); }},
        {"ID_SPIN_ROOT_KEY", 0, 0, Widgets::EVT_SPINCTRL_CUSTOM,
         [](P& p, wxEvent& e) { DeliverSpin(p.m_edits, e, [&p](double v, int k) { p.OnSpinRootKey(v, k); }); }},
        {"ID_BUTTON_KBD_PLAY", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnKbdPlay(); }},
        {nullptr, TabSimple::kMenuOnlineHelp, TabSimple::kMenuOnlineHelp, wxEVT_MENU,
         [](P& p, wxEvent&) { p.OnMenuOnlineHelp(); }},
        {"ID_TOOL_BUTTON_HELP", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnHelp(); }},
        {nullptr, TabSimple::kMenuToggleHelp, TabSimple::kMenuToggleHelp, wxEVT_MENU, [](P& p, wxEvent&) { p.OnBtnHelp(); }},
        {"ID_SLIDER_VOLUME", 0, 0, wxEVT_SLIDER, [](P& p, wxEvent& e) { p.OnSliderVolume(CommandEventOf(e).GetInt()); }},
        // The layout follows the width; the sizers lay the page out afterwards.
        {nullptr, kAny, kAny, wxEVT_SIZE,
         [](P& p, wxEvent& e) {
             // The width is taken from the event, and the size class is settled before the event
             // is passed on, so that the layout which follows already works with the right class.
             p.UpdateSizeClass(static_cast<wxSizeEvent&>(e).GetSize().GetWidth());
             // Without Skip the event would count as handled here and the window's own size
             // handling would not run.
             e.Skip();
         }},
        // The global progress object's application states reach the state machine and the status line.
        {nullptr, kAny, kAny, EVT_APP_STATE,
         [](P& p, wxEvent& e) {
             // The state machine may be absent. The two calls below run in either case, and after
             // it, so the status line is refreshed once the new state has been taken in.
             if (Status::CAppStateChanger* changer = p.m_appStateChanger.get())
                 changer->OnAppState(static_cast<CEventAppState&>(e));
             p.FollowJobState(static_cast<CEventAppState&>(e).GetState());
             p.UpdateStatus(false);
         }},
        // Recording: the recorder's status and the level meters.
        {nullptr, kAny, kAny, wxEVT_RECORD_STATUS,
         [](P& p, wxEvent& e) { p.OnRecordStatus(e.GetId(), CommandEventOf(e).GetInt()); }},
        {nullptr, kAny, kAny, NAudio::EVT_RECORD_MONITOR_DATA,
         [](P& p, wxEvent& e) { p.OnRecordLevels(static_cast<NAudio::CRecordMonitorDataEvent&>(e)); }},
        {nullptr, kAny, kAny, NAudio::EVT_PLAYER_MONITOR_DATA,
         [](P& p, wxEvent& e) { p.OnPlayerLevels(static_cast<NAudio::CPlayerMonitorDataEvent&>(e)); }},
        {"ID_TOGGLEBUTTON_MONITOR", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnMonitor(); }},
        {"ID_VUMETER_V", 0, 0, wxEVT_SLIDER, [](P& p, wxEvent& e) { p.OnSliderThreshold(CommandEventOf(e).GetInt()); }},
        // Sample editing: the graph's events (id 0), its buttons and the page's menus.
        {nullptr, 0, 0, EVT_GRAPH_MOUSE, [](P& p, wxEvent& e) { p.OnGraphMouse(static_cast<CGraphMouseEvent&>(e)); }},
        {nullptr, 0, 0, EVT_GRAPH_MARKER,
         [](P& p, wxEvent& e) { p.OnGraphMarker(static_cast<CGraphMarkerEvent&>(e)); }},
        {nullptr, 0, 0, EVT_GRAPH_CURVE, [](P& p, wxEvent& e) { p.OnGraphCurve(static_cast<CGraphCurveEvent&>(e)); }},
        {"ID_BUTTON_LOOP_TUNE_PLUS", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.TuneLoop(+1); }},
        {"ID_BUTTON_LOOP_TUNE_MINUS", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.TuneLoop(-1); }},
        {"ID_BUTTON_ZONE_SELECT", 0, 0, wxEVT_BUTTON, [](P& p, wxEvent&) { p.OnBtnZoneSelect(); }},
        {"ID_TOGGLEBUTTON_ALL_X", 0, 0, wxEVT_BUTTON, Zoom<&TabSimple::CGraphHandler::ZoomAll>},
        {"ID_TOGGLEBUTTON_SAMPLE", 0, 0, wxEVT_BUTTON, Zoom<&TabSimple::CGraphHandler::ZoomSample>},
        {"ID_TOGGLEBUTTON_START", 0, 0, wxEVT_BUTTON, Zoom<&TabSimple::CGraphHandler::ZoomStart>},
        {"ID_TOGGLEBUTTON_LOOP", 0, 0, wxEVT_BUTTON, Zoom<&TabSimple::CGraphHandler::ZoomLoop>},
        {nullptr, TabSimple::kMenuZoomAudioFile, TabSimple::kMenuSplitSample, wxEVT_MENU,
         [](P& p, wxEvent& e) { p.OnMenuGraph(e.GetId()); }},
        {"ID_MENUITEM_LOOP_COPY_ALL", 0, 0, wxEVT_MENU, [](P& p, wxEvent&) { p.OnMenuLoopCopyAll(); }},
        {nullptr, P::kMenuZoomSelection, P::kMenuZoomSelection, wxEVT_MENU,
         [](P& p, wxEvent&) { p.OnMenuZoomSelection(); }},
        {nullptr, P::kMenuActivateSample, P::kMenuActivateSample, wxEVT_MENU,
         [](P& p, wxEvent&) { p.OnMenuActivateSample(); }},
        {nullptr, P::kMenuRemoveSample, P::kMenuRemoveSample, wxEVT_MENU,
         [](P& p, wxEvent&) { p.OnMenuRemoveSamples(); }},
        {nullptr, P::kMenuClearWarnings, P::kMenuClearWarnings, wxEVT_MENU,
         [](P& p, wxEvent&) { p.OnMenuClearWarnings(); }},
    };
    return rows;
}

// Describes the table's rows without their handlers, in table order, so entry i belongs to
// m_eventRowHits[i]. Names are handed out unresolved, and the forwarders that BindEventTable adds
// from TabSimple::Forwarders() are not in the list.
std::vector<CTabSimple::SEventSource> CTabSimple::EventSources()
{
    std::vector<SEventSource> sources;
    for (const SEventRow& row : EventTable())
        sources.push_back({row.name, row.first, row.last, row.type});
    return sources;
}

// Binds the table's rows first and the forwarded commands second. Bind adds and does not replace,
// so this is meant to run once per page: a second call would leave two bindings for each row, and
// rows that skip their event would then run twice.
void CTabSimple::BindEventTable()
{
    const std::vector<SEventRow>& rows = EventTable();
    // The counters must exist before the first binding, because each bound closure writes to its
    // own index. The vector must not shrink while the bindings live.
    m_eventRowHits.assign(rows.size(), 0);
    for (size_t index = 0; index < rows.size(); ++index) {
        const SEventRow& row = rows[index];
        // GetXRCID gives the same number for the same name throughout the process and assigns one
        // to a name it has not met, so binding does not depend on the control having been created
        // already.
        const int first = row.name ? int(wxXmlResource::GetXRCID(row.name)) : row.first;
        // A named row covers exactly one id. If its name resolves to 1203, the range is 1203 to
        // 1203, whatever the row's own last says.
        const int last = row.name ? first : row.last;
        const Handler handler = row.handler;
        // The tag presents each type as a plain wxEvent, so that one closure form serves size,
        // command, spin and graph events alike. This is why the rows cast the event down
        // themselves.
        Bind(
            wxEventTypeTag<wxEvent>(row.type),
            [this, handler, index](wxEvent& event) {
                // Counted before the handler runs, so a hit is recorded even if the handler
                // returns early or opens a menu or dialog that keeps it busy.
                ++m_eventRowHits[index];
                handler(*this, event);
            },
            first, last);
    }
    for (const TabSimple::SForwarder& forward : TabSimple::Forwarders()) {
        // The closure keeps this pointer and not a copy of the text, so the command string has to
        // outlive the page's bindings.
        const char* command = forward.command;
        const int followUp = int(forward.followUp);
        // These bindings have no counter in m_eventRowHits. The event is not skipped, so what
        // happens next is up to ForwardCommand.
        const auto run = [this, command, followUp](wxCommandEvent&) { ForwardCommand(command, followUp); };
        // A forwarder with a button name is bound to that button and its menuId is not read;
        // menuId matters only when the name is null.
        if (forward.button)
            Bind(wxEVT_BUTTON, run, int(wxXmlResource::GetXRCID(forward.button)));
        else
            Bind(wxEVT_MENU, run, forward.menuId);
    }
}
