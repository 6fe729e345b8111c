// The instrument page in a frame over a current project: normalise over the cached peaks,
// the keyboard gain points, the enabling rules, the play mode of the selected zones, the
// name parts of an opened project, the map command, the focused note's detune, and the page
// over a layout without its hidden controls.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fs_mem.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <wx/sstream.h>

#include "project/ParamIds.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "resources/Resources.h"
#include "src/framework/instrument/InstrumentTransfer.h"
#include "src/tab/Tabs.h"
#include "tests/src/tab/PageFakes.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/StrictPlaceholders.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlNote.h"
#include "widgets/SpinCtrldB.h"
#include "widgets/logic/Layouts.h"
#include "src/panel/strips/TopPanel.h"

namespace {

using namespace PageTest;
using namespace Project;

// An amplitude factor of g is 20·log10(g) dB, so 9 dB is 10^(9/20) = 10^0.45, about 2.818.
const double kPlus9dB = std::pow(10.0, 0.45);

// GoogleTest builds a new fixture for every test, so each one starts with its own page, project
// and list of ids. The page is created with the member h, before SetUp runs, and SetUp only
// fetches it with its concrete type.
class InstrumentPage : public testing::Test {
protected:
    void SetUp() override
    {
        // The cast gives null if the harness built another class. A fatal failure in SetUp makes
        // GoogleTest skip the test body, so the tests can use m_page without checking it.
        m_page = dynamic_cast<CTabInstrument*>(h.Page());
        ASSERT_NE(m_page, nullptr);
    }
    // Samples at 48, 60, 72 (and more), each of the given peak (of 32767).
    void AddSamples(const std::vector<double>& amplitudes)
    {
        // Ids are appended in call order, so after one call m_ids[0] is the sample at 48, m_ids[1]
        // the one at 60, an octave apart.
        int key = 48;
        for (double amplitude : amplitudes) {
            m_ids.push_back(h.AddStroke("Take " + std::to_string(key), key, 220.0, amplitude));
            // A fatal assertion here leaves only this helper. The calling test goes on with fewer
            // ids.
            ASSERT_GE(m_ids.back(), 0);
            key += 12;
        }
    }
    // The lookup gives null when no zone has that root key, and the result is dereferenced at
    // once. Call this only for keys known to have a zone; compare GetZoneByRootKey with nullptr
    // where the zone may be gone.
    CZone& Zone(int key) { return *h.Project().GetZoneByRootKey(key); }
    // The gain is a linear factor, 1.0 being unity, not a value in dB.
    double Gain(int id) { return h.Project().GetStroke(id)->GetParam(kStrokeGain).GetNumber(); }
    template <class T>
    T* Find(const char* name)
    {
        T* control = Control<T>(m_page, name);
        // ASSERT_NE needs a function returning void, so a missing control is recorded as a
        // non-fatal failure and null is returned. Callers that dereference the result should
        // assert on it first.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // Sends the event a real click would cause, straight to the button's handler and
    // synchronously. It does not look at the enabled state, so a test about enabling has to check
    // IsEnabled itself.
    void Click(const char* name)
    {
        auto* button = Find<wxButton>(name);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        // Handlers further up the window chain tell the source by this object, which a hand-made
        // event does not carry by itself.
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    CPageHarness h{"CTabInstrument"};
    CTabInstrument* m_page = nullptr;
    std::vector<int> m_ids;
};

TEST_F(InstrumentPage, CreatedFromItsLayout)
{
    EXPECT_TRUE(m_page->IsReady());
    EXPECT_EQ(m_page->GetTabId(), kTabInstrument);
    EXPECT_EQ(m_page->GetShownCategory(), 19);
    EXPECT_EQ(m_page->GetFormatText(), " 3.");
    EXPECT_EQ(m_page->GetTopPanel(), Find<wxWindow>("ID_MAP_TOPPANEL"));
    // The control numbers match the octave labels: ID_CSPINCTRLDB1 reads C1 and ID_CSPINCTRLDB8
    // reads C8.
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "ID_CSPINCTRLDB" + std::to_string(i);
        auto* point = Find<Widgets::CSpinCtrldB>(name.c_str());
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->GetLabel(), "C" + std::to_string(i));
    }
    auto* interval = Find<Widgets::CSpinCtrl>("ID_SPINCTRL_ZONE_MAPPING_INTERVAL");
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->GetValue(), 1);
    EXPECT_EQ(interval->GetTextCtrl()->GetValue(), "1 semi");
    // SetValue reports whether the value was accepted: 49 lies outside the range, while 0 lies
    // inside it although the control starts at 1.
    EXPECT_FALSE(interval->SetValue(49));
    EXPECT_TRUE(interval->SetValue(0));
    auto* categories = Find<wxListBox>("ID_LISTBOX_CATEGORY");
    ASSERT_NE(categories, nullptr);
    wxArrayString names;
    CInstrumentTransfer::GetSoundCategoryNameList(names);
    // Rows run from 0 to 25, so 26 is the first invalid row, which a later test passes to
    // ChooseCategory.
    ASSERT_EQ(categories->GetCount(), 26u);
    EXPECT_EQ(categories->GetString(0), names[0]);
    // The hidden parts of the layout.
    for (const char* name : {"ID_PANEL_CATEGORY_BOX", "ID_CSPINCTRLNOTE_BASE_NOTE", "ID_CSPINCTRLNOTE_NOTE_EXTEND",
                             "ID_CHECKBOX_FOCUSED_SAMPLE_ENABLE", "ID_TEXT_LCD_ROW1", "ID_TEXTCTRL_VSMP_MAIN_NAME",
                             "ID_BUTTON_RENAME_PROJECT", "ID_HIDDEN_BUTTON_NAME_MONITOR"}) {
        wxWindow* control = Find<wxWindow>(name);
        ASSERT_NE(control, nullptr);
        // These controls must exist, since the page still reads and writes them, but must not be
        // visible. IsShownOnScreen also looks at the parents, so a control hidden through its
        // panel counts as hidden.
        EXPECT_FALSE(control->IsShownOnScreen()) << name;
    }
    for (const char* name : {"ID_BUTTON_MAP_NORMALIZE_STROKE_GAIN", "ID_SPINCTRL_GLOBAL_GAIN", "ID_BUTTON_ZONE_MAP",
                             "ID_PANEL_MAP_GRID", "ID_PANEL_NOTE_GAIN_ATTR_GRAPH"})
        EXPECT_TRUE(Find<wxWindow>(name)->IsShownOnScreen()) << name;
}

TEST(InstrumentPageNormalise, OverTheCachedPeaks)
{
    // gains[i] is the expected factor for amplitudes[i]. With peaks 10000, 10000, 10000 and 2000
    // the mean is 32000 / 4 = 8000: the loud ones get 8000 / 10000 = 0.8, and the quiet one would
    // need 8000 / 2000 = 4, which is above the limit of about 2.818. The instrument gain of 1.25
    // offsets the 0.8, as 0.8 × 1.25 = 1.
    struct SCase {
        const char* name;
        std::vector<double> amplitudes;
        std::vector<double> gains;
        double instrumentGain;
    };
    const SCase cases[] = {
        {"equal peaks", {12000, 12000, 12000}, {1.0, 1.0, 1.0}, 1.0},
        // Mean 8000: the quietest at a quarter of it is held at +9 dB.
        {"a quarter of the mean", {10000, 10000, 10000, 2000}, {0.8, 0.8, 0.8, kPlus9dB}, 1.25},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has its own harness, because samples left over from the previous case would
        // shift the mean.
        CPageHarness own("CTabInstrument");
        auto* page = dynamic_cast<CTabInstrument*>(own.Page());
        std::vector<int> ids;
        int key = 48;
        for (double amplitude : c.amplitudes) {
            ids.push_back(own.AddStroke("Take " + std::to_string(key), key, 220.0, amplitude));
            key += 12;
        }
        ASSERT_NE(page, nullptr);
        // Equal peaks at unity change nothing, so no notification comes for them.
        own.Edit([&] { page->NormalizeStrokeGain(); });
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_NEAR(own.Project().GetStroke(ids[i])->GetParam(kStrokeGain).GetNumber(), c.gains[i], 2e-3) << i;
        EXPECT_NEAR(own.Project().GetGain(), c.instrumentGain, 2e-3);
    }
}

// With all peaks at zero the mean is zero too, and a plain mean / peak would be 0 / 0. The gains
// must stay exactly 1.0 and no notification may follow.
TEST_F(InstrumentPage, SilentSamplesNormaliseToNothing)
{
    AddSamples({0.0, 0.0});
    const int syncs = m_page->GetSyncCount();
    m_page->NormalizeStrokeGain();
    // The absence of a notification can only be shown by waiting: the event loop runs for a
    // limited time and the count must not have risen by then.
    EXPECT_FALSE(VaskTest::YieldUntil([&] { return m_page->GetSyncCount() > syncs; }, 200));
    for (int id : m_ids) {
        EXPECT_EQ(Gain(id), 1.0);
        // A NaN would already fail the comparison above, as it equals nothing; this check names
        // the cause in the test output.
        EXPECT_FALSE(std::isnan(Gain(id)));
    }
    EXPECT_EQ(h.Project().GetGain(), 1.0);
}

TEST_F(InstrumentPage, KeyboardGainPointTyped)
{
    AddSamples({12000});
    auto* c3 = Find<Widgets::CSpinCtrldB>("ID_CSPINCTRLDB3");
    ASSERT_NE(c3, nullptr);
    ASSERT_TRUE(h.Edit([&] {
        // ChangeValue sends no text event, so the typed value reaches the project only through the
        // Enter event that follows.
        c3->GetTextCtrl()->ChangeValue("-6.0");
        wxCommandEvent enter(wxEVT_TEXT_ENTER, c3->GetTextCtrl()->GetId());
        enter.SetEventObject(c3->GetTextCtrl());
        c3->GetTextCtrl()->GetEventHandler()->ProcessEvent(enter);
    }));
    // -6 dB is 10^(-6/20) = 10^-0.3, about 0.501. The point labelled C3 is stored under the
    // parameter ending in 2, one less than its label.
    EXPECT_NEAR(h.Project().GetInstrumentParam(kInstMacroSpinCtrlVal2), std::pow(10.0, -0.3), 1e-9);
    // The neighbouring point, C2, must keep unity, which would catch a control wired to the wrong
    // parameter.
    EXPECT_EQ(h.Project().GetInstrumentParam(kInstMacroSpinCtrlVal1), 1.0);
    EXPECT_NEAR(c3->GetValue(), -6.0, 1e-9);

    // Reset All puts the points back at 0 dB in one notification.
    const int syncs = m_page->GetSyncCount();
    ASSERT_TRUE(h.Edit([&] { Click("ID_BUTTON_RESET_MACRO_NOTE_GAIN"); }));
    EXPECT_EQ(m_page->GetSyncCount(), syncs + 1);
    EXPECT_EQ(h.Project().GetInstrumentParam(kInstMacroSpinCtrlVal2), 1.0);
    EXPECT_EQ(c3->GetValue(), 0.0);
}

TEST_F(InstrumentPage, EnablingRules)
{
    // The project is still empty; refreshing it brings a notification, from which the page works
    // out its enabled states.
    ASSERT_TRUE(h.Edit([&] { h.Project().RefreshAll(); }));
    for (const char* name : {"ID_BUTTON_TRANSPOSE_UP", "ID_BUTTON_TRANSPOSE_DOWN", "ID_BUTTON_ZONE_MAP",
                             "ID_BUTTON_MAP_NORMALIZE_STROKE_GAIN", "ID_BUTTON_MAP_RESET_STROKE_GAIN"})
        EXPECT_FALSE(Find<wxWindow>(name)->IsEnabled()) << "no zones: " << name;
    EXPECT_FALSE(IsUsable(Find<wxWindow>("ID_SPINCTRL_STROKE_GAIN")));
    EXPECT_EQ(Find<wxStaticText>("wxID_STATIC_CURRENT_FILE")->GetLabel(), "No Audio File Opened");

    AddSamples({12000, 12000});
    for (const char* name : {"ID_BUTTON_TRANSPOSE_UP", "ID_BUTTON_TRANSPOSE_DOWN", "ID_BUTTON_ZONE_MAP",
                             "ID_BUTTON_MAP_NORMALIZE_STROKE_GAIN", "ID_BUTTON_MAP_RESET_STROKE_GAIN"})
        EXPECT_TRUE(Find<wxWindow>(name)->IsEnabled()) << "enabled samples: " << name;
    EXPECT_TRUE(IsUsable(Find<wxWindow>("ID_SPINCTRL_STROKE_GAIN")));
    // Only the extension is compared, so the test does not depend on where the harness puts its
    // audio file or what it calls it.
    EXPECT_EQ(Find<wxStaticText>("wxID_STATIC_CURRENT_FILE")->GetLabel().AfterLast('.'), "wav");

    ASSERT_TRUE(h.Edit([&] {
        CSyncScope scope(h.Project());
        for (int id : m_ids)
            h.Project().SetStrokeEnabled(id, false);
    }));
    // The samples are disabled but their zones remain. This separates the two rules below: the
    // gain buttons need an enabled sample, while transposing needs only zones.
    ASSERT_EQ(h.Project().GetEnabledStrokeCount(), 0);
    EXPECT_FALSE(Find<wxWindow>("ID_BUTTON_MAP_NORMALIZE_STROKE_GAIN")->IsEnabled());
    EXPECT_FALSE(Find<wxWindow>("ID_BUTTON_MAP_RESET_STROKE_GAIN")->IsEnabled());
    EXPECT_TRUE(Find<wxWindow>("ID_BUTTON_TRANSPOSE_UP")->IsEnabled());
    EXPECT_FALSE(IsUsable(Find<wxWindow>("ID_SPINCTRL_STROKE_GAIN"))) << "the focused sample is disabled";
}

TEST_F(InstrumentPage, UnpitchedOnEverySelectedZone)
{
    AddSamples({12000, 12000, 12000, 12000});
    ASSERT_TRUE(h.Edit([&] {
        CSyncScope scope(h.Project());
        // The focused sample sits at 48, and 60 and 72 are selected besides it. The zone at 84 is
        // left out, to show that the change stops at the selection.
        h.Project().FocusStroke(m_ids[0], false);
        for (int key : {60, 72})
            h.Project().Select(ESelection::kZones, Zone(key).GetId());
    }));
    auto* pitched = Find<wxRadioButton>("ID_RADIOBUTTON_ZONEMODE_PITCHED");
    auto* unpitched = Find<wxRadioButton>("ID_RADIOBUTTON_ZONEMODE_UNPITCHED");
    EXPECT_TRUE(pitched->GetValue());
    ASSERT_TRUE(h.Edit([&] {
        // Setting a radio button from code sends no event, so the handler is reached only through
        // the one built here.
        unpitched->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, unpitched->GetId());
        event.SetEventObject(unpitched);
        unpitched->GetEventHandler()->ProcessEvent(event);
    }));
    // The zone at 48 must change as well, though only the focus put it among the affected ones.
    // Mode 1 is unpitched and 0 pitched.
    for (int key : {48, 60, 72})
        EXPECT_EQ(Zone(key).GetParam(kZoneZoneMode).AsInt(), 1) << key;
    EXPECT_EQ(Zone(84).GetParam(kZoneZoneMode).AsInt(), 0);
    EXPECT_FALSE(pitched->GetValue());
    EXPECT_TRUE(unpitched->GetValue());
}

// The hidden zone controls follow the focus, and a root key entered moves the focused sample
// there.
TEST_F(InstrumentPage, HiddenZoneControlsFollowTheFocusAndMoveTheSample)
{
    AddSamples({12000, 12000});
    ASSERT_TRUE(h.Edit([&] { h.Project().FocusStroke(m_ids[0], false); }));
    auto* root = Find<Widgets::CSpinCtrlNote>("ID_CSPINCTRLNOTE_BASE_NOTE");
    auto* upper = Find<Widgets::CSpinCtrlNote>("ID_CSPINCTRLNOTE_NOTE_EXTEND");
    auto* enabled = Find<wxCheckBox>("ID_CHECKBOX_FOCUSED_SAMPLE_ENABLE");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(root->GetValue(), 48);
    EXPECT_EQ(upper->GetValue(), Zone(48).GetParam(kZoneTopNote).AsInt());
    EXPECT_TRUE(enabled->GetValue());

    ASSERT_TRUE(h.Edit([&] {
        root->SetValue(55);
        wxCommandEvent event(Widgets::EVT_SPINCTRL_NOTE, root->GetId());
        event.SetEventObject(root);
        event.SetInt(0);
        root->GetEventHandler()->ProcessEvent(event);
    }));
    // The zone is looked up through the sample, not by key, so the check follows the sample
    // wherever it went.
    const CZone* moved = h.Project().GetStrokeZone(m_ids[0]);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetParam(kZoneRootKey).AsInt(), 55);
    // The move must leave no zone behind at the old root key.
    EXPECT_EQ(h.Project().GetZoneByRootKey(48), nullptr);
    EXPECT_EQ(root->GetValue(), 55);

    ASSERT_TRUE(h.Edit([&] { Tick(enabled, false); }));
    EXPECT_FALSE(h.Project().GetStroke(m_ids[0])->GetParam(kStrokeIsEnabled).AsBool());
    EXPECT_FALSE(IsUsable(root)) << "the focused sample is disabled";
}

TEST_F(InstrumentPage, NamePartsOfTheOpenedProject)
{
    auto* rename = Find<wxButton>("ID_BUTTON_RENAME_PROJECT");
    // There are no name parts to rename with until a project has been opened.
    EXPECT_FALSE(rename->IsEnabled());
    // The folder and the extension are dropped and the rest is split at the underscores: Warm, Pad
    // and Soft become the main, sub and aux names.
    h.Project().SetName("/home/user/Warm_Pad_Soft.vsp");
    h.Project().NotifyProjectOpen();
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL_VSMP_MAIN_NAME")->GetValue(), "Warm");
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL_VSMP_SUB_NAME")->GetValue(), "Pad");
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL_VSMP_AUX_NAME")->GetValue(), "Soft");
    EXPECT_EQ(Find<wxTextCtrl>("ID_TEXTCTRL_VSMP_FORMAT")->GetValue(), " 3.");
    EXPECT_TRUE(m_page->AreNamesEdited());
    EXPECT_TRUE(rename->IsEnabled());
    // The preview joins only the main and aux names, followed by the format and the revision; Pad
    // does not appear in it.
    EXPECT_EQ(Find<wxStaticText>("ID_TEXT_PROJECT_NAME")->GetLabel(), "Warm_Soft 3.0");
    EXPECT_FALSE(Find<wxStaticText>("ID_TEXT_LCD_ROW1")->GetLabel().empty());

    // A category row chosen in the list box sets the instrument's pair and the preview.
    auto* list = Find<wxListBox>("ID_LISTBOX_CATEGORY");
    ASSERT_TRUE(h.Edit([&] {
        list->SetSelection(3);
        wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
        event.SetEventObject(list);
        // A real list box event carries its row in the int value, so the hand-made one must too,
        // besides the selection set above.
        event.SetInt(3);
        list->GetEventHandler()->ProcessEvent(event);
    }));
    // The project holds a category and subcategory, not a row. Looking the pair up again must lead
    // back to row 3.
    EXPECT_EQ(CInstrumentTransfer::GetSoundCategoryListIndex(h.Project().GetCategory(), h.Project().GetSubCategory()),
              3);
    EXPECT_EQ(list->GetSelection(), 3);
    EXPECT_EQ(m_page->GetShownCategory(), h.Project().GetCategory());
    const int category = h.Project().GetCategory();
    m_page->ChooseCategory(26);
    EXPECT_EQ(h.Project().GetCategory(), category) << "a row past the table changes nothing";
}

TEST_F(InstrumentPage, MapEnablesOneZonePerOctaveInOneNotification)
{
    // Nine samples, at 36, 40, 44 and so on up to 68, so most groups of twelve keys hold several
    // candidates.
    for (int key = 36; key < 72; key += 4)
        m_ids.push_back(h.AddStroke("Take " + std::to_string(key), key));
    auto* interval = Find<Widgets::CSpinCtrl>("ID_SPINCTRL_ZONE_MAPPING_INTERVAL");
    ASSERT_TRUE(interval->SetValue(12));
    const int syncs = m_page->GetSyncCount();
    ASSERT_TRUE(h.Edit([&] { Click("ID_BUTTON_ZONE_MAP"); }));
    // Edit has already seen one notification; this waits for a second, which must not come.
    EXPECT_FALSE(VaskTest::YieldUntil([&] { return m_page->GetSyncCount() > syncs + 1; }, 200));
    std::vector<int> enabled;
    for (auto zone = h.Project().GetZoneBegin(); zone != h.Project().GetZoneEnd(); ++zone)
        if ((*zone)->GetParam(kZoneIsEnabled).AsBool())
            enabled.push_back((*zone)->GetParam(kZoneRootKey).AsInt());
    // Sorted so that the comparison does not depend on the order in which the project keeps its
    // zones.
    std::sort(enabled.begin(), enabled.end());
    // Groups of twelve keys from half an octave below the lowest root: 30-41, 42-53, 54-65, 66-77.
    EXPECT_EQ(enabled, (std::vector<int>{40, 52, 64, 68}));
    // Each enabled zone must end one key below the start of the next, leaving neither gap nor
    // overlap. Writing i + 1 < size() keeps the unsigned bound from wrapping when the list is
    // empty.
    for (size_t i = 0; i + 1 < enabled.size(); ++i)
        EXPECT_EQ(Zone(enabled[i]).GetParam(kZoneTopNote).AsInt() + 1,
                  Zone(enabled[i + 1]).GetParam(kZoneBtmNote).AsInt());
}

TEST_F(InstrumentPage, TransposeAndTheFocusedNoteStep)
{
    AddSamples({12000, 12000});
    ASSERT_TRUE(h.Edit([&] { Click("ID_BUTTON_TRANSPOSE_UP"); }));
    EXPECT_NE(h.Project().GetZoneByRootKey(49), nullptr);
    EXPECT_NE(h.Project().GetZoneByRootKey(61), nullptr);
    // From 49 and 61 the zones go down two keys, so the first lands on 47.
    ASSERT_TRUE(h.Edit([&] { m_page->Transpose(-2); }));
    EXPECT_NE(h.Project().GetZoneByRootKey(47), nullptr);

    const int key = h.Project().GetFocusNoteKey();
    ASSERT_GE(key, 0);
    // The steps add up on the same note: 0 + 1 = 1, 1 + 1 = 2, 2 - 1 = 1.
    for (const auto& [step, detune] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {-1, 1}}) {
        ASSERT_TRUE(h.Edit([&] { m_page->StepFocusNote(step); }));
        EXPECT_EQ(h.Project().GetNote(key)->GetParam(kNoteDetune).AsInt(), detune);
    }
    h.Frame()->SetClientSize(m_page->GetBestSize());
    h.Frame()->Layout();
    VaskTest::ParkPointer();
    h.Screenshot("page-instrument");
}

// The page's document with the hidden controls taken out, for one test.
class CLayoutWithout {
public:
    // Swaps the document in the global wxXmlResource for as long as the object lives. The real
    // layouts must be registered beforehand, and the object must exist before the page is built,
    // as the page takes its controls from whatever is loaded then.
    explicit CLayoutWithout(const std::vector<std::string>& names)
    {
        const Resources::SResource* resource =
            Resources::Find(Widgets::CLayoutNames::DocumentResource("resVRMapView"));
        const std::string text(reinterpret_cast<const char*>(resource->m_data), resource->m_size);
        wxStringInputStream in(wxString::FromUTF8(text));
        wxXmlDocument document(in);
        // A name may already be gone because its enclosing item was removed earlier in the list.
        // The search then finds nothing, which is harmless, so the result is not used.
        for (const std::string& name : names)
            RemoveItemOf(document.GetRoot(), name);
        wxStringOutputStream out;
        document.Save(out);
        const std::string altered = out.GetString().ToStdString();
        // The real document has to go first: with both loaded, a lookup by name could still find
        // the unaltered page.
        wxXmlResource::Get()->Unload(RealDocument());
        // The memory file system keeps its own copy of the bytes, so the local string may go out
        // of scope. The file must be there before Load asks for its address.
        wxMemoryFSHandler::AddFile(kAltered, altered.data(), altered.size());
        wxXmlResource::Get()->Load(kAlteredUrl);
    }
    // Puts the real document back, since wxXmlResource is shared by the whole process and later
    // tests need the full page.
    ~CLayoutWithout()
    {
        wxXmlResource::Get()->Unload(kAlteredUrl);
        wxMemoryFSHandler::RemoveFile(kAltered);
        wxXmlResource::Get()->Load(RealDocument());
    }

private:
    // Unload finds a document by the address it was loaded under, so the constructor and
    // destructor both take it from here.
    static wxString RealDocument()
    {
        // Appended in place: GCC 12 misreads a chain of + on a temporary in the optimised build.
        std::string path(Widgets::CLayoutNames::kMemoryPrefix);
        path += Widgets::CLayoutNames::kFolder;
        path += Widgets::CLayoutNames::StoredDocument("resVRMapView");
        return wxString::FromUTF8(path);
    }
    // Removes the sizer item that holds the object named name.
    static bool RemoveItemOf(wxXmlNode* node, const std::string& name)
    {
        // Searches depth first and stops at the first match. In XRC the named object is a child of
        // its sizer item, so on a match node is the item to remove.
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
            if (child->GetAttribute("name") == name) {
                wxXmlNode* item = node;
                if (wxXmlNode* parent = item->GetParent()) {
                    // RemoveChild only detaches the node, so it is deleted by hand. That frees
                    // child as well, which is why the function returns at once instead of moving
                    // on to the next sibling.
                    parent->RemoveChild(item);
                    delete item;
                }
                return true;
            }
            if (RemoveItemOf(child, name))
                return true;
        }
        return false;
    }
    static constexpr const char* kAltered = "map-view-without-hidden.xrc";
    // Must remain kAltered with the memory: prefix, or Load would look for a file that was never
    // added.
    static constexpr const char* kAlteredUrl = "memory:map-view-without-hidden.xrc";
};

TEST(InstrumentPageLayout, WorksWithoutItsHiddenControls)
{
    WidgetsTest::RegisterLayoutsOnce();
    const std::vector<std::string> hidden = {
        "ID_CSPINCTRLNOTE_BASE_NOTE", "ID_CSPINCTRLNOTE_NOTE_EXTEND", "ID_CHECKBOX_FOCUSED_SAMPLE_ENABLE",
        "ID_PANEL_CATEGORY_BOX",      "ID_TEXT_LCD_ROW1",             "ID_TEXT_LCD_ROW2",
        "ID_TEXT_OLED_ROW1",          "ID_TEXTCTRL_VSMP_MAIN_NAME",   "ID_TEXTCTRL_VSMP_SUB_NAME",
        "ID_TEXTCTRL_VSMP_AUX_NAME",  "ID_TEXTCTRL_VSMP_FORMAT",      "ID_SPINCTRL_VSMP_REVISION",
        "ID_TEXT_PROJECT_NAME",       "ID_BUTTON_RENAME_PROJECT",     "ID_HIDDEN_BUTTON_NAME_MONITOR",
    };
    // Declared before the harness, so it is destroyed after it: the page is gone by the time the
    // real layout returns.
    CLayoutWithout layout(hidden);
    VaskTest::CAllowPlaceholders allow;
    CPageHarness h("CTabInstrument");
    auto* page = dynamic_cast<CTabInstrument*>(h.Page());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsReady());
    for (const std::string& name : hidden) {
        // GetXRCID hands out a new id for a name it has not met, so a removed control simply is
        // not found. A control that does exist must be hidden.
        wxWindow* control = page->FindWindow(wxXmlResource::GetXRCID(name));
        EXPECT_TRUE(control == nullptr || !control->IsShown()) << name;
    }
    const int id = h.AddStroke("Take", 60, 220.0, 6000.0);
    ASSERT_GE(id, 0);
    h.Project().SetName("Warm_Pad_Soft.vsp");
    h.Project().NotifyProjectOpen();
    // The name fields were taken out of the layout, so the parts must come from the page's own
    // state and not from the text controls.
    EXPECT_EQ(page->GetNames().main, "Warm");
    ASSERT_TRUE(h.Edit([&] { page->Transpose(1); }));
    EXPECT_NE(h.Project().GetZoneByRootKey(61), nullptr);
    // These calls would normally update removed controls as well. The test only asks that they run
    // through without them.
    page->ChooseCategory(2);
    page->SetPlayMode(1);
    h.Edit([&] { page->ResetStrokeGain(); });
    EXPECT_TRUE(Control<wxWindow>(page, "ID_BUTTON_MAP_NORMALIZE_STROKE_GAIN")->IsShown());
}

}  // namespace
