/*
 * Ties page objects to the pages of a notebook and keeps track of the active one. Init registers
 * the page objects while the layout's pages are all present, recording each one's panel and index
 * in m_slots, and then removes the pages that have no object. From then on a page change event
 * leads to ActivateTab, which updates the pages' active state and sizers and stores the tab in the
 * project. ShowTabPage uses the recorded slots to bring a removed page back.
 */
#include "src/main/view/NoteBook.h"

#include <algorithm>

#include <wx/sizer.h>

#include "project/ParamIds.h"
#include "project/Project.h"
#include "src/main/logic/ProjectCommands.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "widgets/Placeholder.h"

wxIMPLEMENT_DYNAMIC_CLASS(CNoteBook, wxNotebook);

namespace {

// Finds the page object named objectName among view's children, or makes a placeholder.
template <class T>
T* FindPageObject(wxWindow* view, const char* objectName, const char* className)
{
    return Widgets::FindControl<T>(view, objectName, className);
}

}  // namespace

// The dynamic class macro needs a constructor without arguments, so the pages and their context
// arrive later, in Init. Change events before that find m_initialised false.
CNoteBook::CNoteBook()
{
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CNoteBook::OnPageChanging, this);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CNoteBook::OnPageChanged, this);
}

void CNoteBook::CreatePages(wxWindow* view)
{
    RegisterTab(m_import = FindPageObject<CTabImport>(view, "ID_TAB_STROKE_IMPORT", "CTabImport"));
    RegisterTab(m_loop = FindPageObject<CTabLoop>(view, "ID_TAB_LOOP", "CTabLoop"));
    RegisterTab(m_start = FindPageObject<CTabStart>(view, "ID_TAB_STROKE_START", "CTabStart"));
    RegisterTab(m_start2nd = FindPageObject<CTabStart2nd>(view, "ID_TAB_START_2ND", "CTabStart2nd"));
    RegisterTab(m_instrument = FindPageObject<CTabInstrument>(view, "ID_TAB_INSTRUMENT", "CTabInstrument"));
    RegisterTab(m_sampPreset = FindPageObject<CTabSampPreset>(view, "ID_TAB_SMP_PRESET", "CTabSampPreset"));
    RegisterTab(m_simple = FindPageObject<CTabSimple>(view, "ID_TAB_SIMPLE", "CTabSimple"));
    RegisterTab(m_synth = FindPageObject<CTabSynth>(view, "ID_TAB_FILE_MANAGER", "CTabSynth"));
    RegisterTab(m_encode = FindPageObject<CTabEncode>(view, "ID_TAB_ENCODE", "CTabEncode"));
    // The layout makes the equaliser page by its class name, and Init takes it out of the
    // notebook again. Naming its class here keeps the class linked into every build.
    wxWindow* equaliser = view->FindWindow(wxXmlResource::GetXRCID("ID_TAB_EQUALIZER"));
    // The equaliser is not registered in m_tabs, so the loop below would miss it and it gets its
    // context here.
    if (auto* page = dynamic_cast<CTabEqualizer*>(equaliser))
        page->SetContext(m_context);
    else if (equaliser)
        Widgets::ReportPlaceholder("ID_TAB_EQUALIZER", "CTabEqualizer");
    for (CTabBase* page : m_tabs)
        page->SetContext(m_context);
}

void CNoteBook::RegisterTab(CTabBase* page)
{
    if (!page)
        return;
    // The page joins m_tabs before the id check: one with an id outside m_slots can still be found
    // by id or title, but has no panel and cannot be shown or hidden.
    m_tabs.push_back(page);
    const int id = page->GetTabId();
    if (id < 0 || id >= static_cast<int>(m_slots.size()))
        return;
    // The loop runs to the end, so with equal titles the last page wins. The index is the position
    // before Init removes any page.
    for (size_t i = 0; i < GetPageCount(); ++i) {
        if (GetPageText(i) == page->GetTitle())
            m_slots[static_cast<size_t>(id)] = {i, GetPage(i)};
    }
}

void CNoteBook::Init(wxWindow* view, const TabLogic::CPageContext& context)
{
    // Must precede CreatePages, which hands this context to the pages.
    m_context = context;
    CreatePages(view);
    size_t i = 0;
    while (i < GetPageCount()) {
        // After a removal the next page moves into position i, so i advances only past a page that
        // stays.
        if (!HasTab(GetPageText(i)))
            RemovePage(i);
        else
            ++i;
    }
    if (CTabBase* first = GetTab(0)) {
        const int page = FindPage(first->GetTitle());
        if (page != wxNOT_FOUND) {
            SetSelection(static_cast<size_t>(page));
            // The event from SetSelection is ignored while m_initialised is false, so the first
            // tab is activated by hand. For the same reason this start-up choice does not replace
            // the tab stored in the project.
            ActivateTab(0);
        }
    }
    m_initialised = true;
}

CTabBase* CNoteBook::FindTabByTitle(const wxString& title) const
{
    auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [&title](CTabBase* p) { return p->GetTitle() == title; });
    return it == m_tabs.end() ? nullptr : *it;
}

CTabBase* CNoteBook::GetTab(int tabId) const
{
    auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [tabId](CTabBase* p) { return p->GetTabId() == tabId; });
    return it == m_tabs.end() ? nullptr : *it;
}

wxWindow* CNoteBook::GetPagePanel(int tabId) const
{
    if (tabId < 0 || tabId >= static_cast<int>(m_slots.size()))
        return nullptr;
    return m_slots[static_cast<size_t>(tabId)].m_panel;
}

int CNoteBook::FindPage(const wxString& title) const
{
    for (size_t i = 0; i < GetPageCount(); ++i) {
        if (GetPageText(i) == title)
            return static_cast<int>(i);
    }
    return wxNOT_FOUND;
}

void CNoteBook::PlaceInPanel(CTabBase* page, bool active)
{
    wxWindow* panel = GetPagePanel(page->GetTabId());
    wxSizer* sizer = panel ? panel->GetSizer() : nullptr;
    if (!sizer)
        return;
    if (!active) {
        // Detaching takes the page out of the layout without destroying it; for a page that is not
        // in the sizer it does nothing.
        sizer->Detach(page);
    } else if (!sizer->GetItem(page) && page->GetParent() == panel) {
        // A page the view has taken over stays with the view.
        sizer->Add(page, 1, wxEXPAND | wxALL, 0);
        // The panel gives the page its size first: a page that already has it gets no size
        // event, and its controls would stay where its last layout put them.
        panel->Layout();
        page->Relayout();
    }
}

// Goes through all registered pages, so activating one also deactivates and detaches the others.
void CNoteBook::ActivateTab(int tabId)
{
    m_currentTabId = tabId;
    for (CTabBase* page : m_tabs) {
        const bool active = page->GetTabId() == tabId;
        page->SetActive(active);
        PlaceInPanel(page, active);
        Layout();
    }
    if (!m_initialised)
        return;
    if (Project::CProject* project = m_context.CurrentProject())
        ShellLogic::StoreFocusedTab(*project, tabId);
}

// Unlike ActivateTab, this leaves the other pages, the current tab id and the project's stored tab
// alone.
void CNoteBook::SetTabVisible(CTabBase* page, bool visible)
{
    if (!page)
        return;
    page->SetActive(visible);
    PlaceInPanel(page, visible);
    Layout();
}

void CNoteBook::SelectTab(int tabId)
{
    CTabBase* page = GetTab(tabId);
    if (!page)
        return;
    const int index = FindPage(page->GetTitle());
    if (index == wxNOT_FOUND)
        return;
    // Once initialised, the change event raised here reaches OnPageChanged, which activates the
    // tab; before that the call below does it.
    SetSelection(static_cast<size_t>(index));
    if (!m_initialised)
        ActivateTab(tabId);
}

void CNoteBook::ShowTab(int tabId, bool show)
{
    if (CTabBase* page = GetTab(tabId))
        ShowTabPage(page, show);
}

void CNoteBook::ShowTabPage(CTabBase* page, bool show)
{
    if (!page)
        return;
    int last = wxNOT_FOUND;
    for (size_t i = 0; i < GetPageCount(); ++i) {
        if (GetPageText(i) == page->GetTitle())
            last = static_cast<int>(i);
    }
    const bool present = last != wxNOT_FOUND;
    // Showing a page that is present would insert it twice, and hiding an absent one has nothing
    // to remove.
    if (show == present)
        return;
    const int id = page->GetTabId();
    if (id < 0 || id >= static_cast<int>(m_slots.size()))
        return;
    const SPageSlot& slot = m_slots[static_cast<size_t>(id)];
    if (!slot.m_panel)
        return;
    if (!show) {
        // RemovePage takes the page out of the notebook but keeps its window, so the panel is
        // hidden separately and can be inserted again.
        slot.m_panel->Hide();
        RemovePage(static_cast<size_t>(last));
        return;
    }
    // Other pages may be gone by now: a recorded index of 7 with 5 pages left becomes 5, which
    // appends the page.
    const size_t index = std::min(slot.m_index, GetPageCount());
    slot.m_panel->Show();
    InsertPage(index, slot.m_panel, page->GetTitle(), false);
}

// Events from a book control nested inside a page travel up to here as well and are passed on; the
// notebook's own event ends here without a veto.
void CNoteBook::OnPageChanging(wxBookCtrlEvent& event)
{
    // Every page change is allowed.
    if (event.GetEventObject() != this)
        event.Skip();
}

void CNoteBook::OnPageChanged(wxBookCtrlEvent& event)
{
    // The selection of a nested book control counts that control's pages, so its events must not
    // choose a tab here.
    if (event.GetEventObject() == this && m_initialised) {
        const int selection = event.GetSelection();
        if (selection != wxNOT_FOUND) {
            if (CTabBase* page = FindTabByTitle(GetPageText(static_cast<size_t>(selection))))
                ActivateTab(page->GetTabId());
        }
    }
    event.Skip();
}
