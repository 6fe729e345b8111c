#pragma once
// The tabbed container of the editor pages inside the view. It binds the page objects of
// the view's layout to their notebook pages, keeps only the active page object in its page
// panel's sizer, and publishes the active page's tab id as "tabFocus" once initialised.
// GUI thread only.

#include <array>
#include <vector>

#include <wx/notebook.h>

#include "src/tab/logic/PageContext.h"

class CTabBase;
class CTabImport;
class CTabLoop;
class CTabStart;
class CTabStart2nd;
class CTabInstrument;
class CTabSampPreset;
class CTabSimple;
class CTabSynth;
class CTabEncode;

class CNoteBook : public wxNotebook {
public:
    CNoteBook();

    // Binds the view's page objects, hands each the view's context and shows the first page.
    void Init(wxWindow* view, const TabLogic::CPageContext& context);
    // Binds the view's page objects and hands each the notebook's context.
    void CreatePages(wxWindow* view);
    void RegisterTab(CTabBase* page);
    CTabBase* FindTabByTitle(const wxString& title) const;
    bool HasTab(const wxString& title) const { return FindTabByTitle(title) != nullptr; }
    void ActivateTab(int tabId);
    void SetTabVisible(CTabBase* page, bool visible);
    void SelectTab(int tabId);
    void ShowTab(int tabId, bool show);
    void ShowTabPage(CTabBase* page, bool show);

    int GetCurrentTabId() const { return m_currentTabId; }
    bool IsInitialised() const { return m_initialised; }
    const std::vector<CTabBase*>& GetTabs() const { return m_tabs; }
    CTabBase* GetTab(int tabId) const;
    // The page panel a page object was registered with, or null.
    wxWindow* GetPagePanel(int tabId) const;

    CTabImport* GetImportTab() const { return m_import; }
    CTabLoop* GetLoopTab() const { return m_loop; }
    CTabStart* GetStartTab() const { return m_start; }
    CTabStart2nd* GetStart2ndTab() const { return m_start2nd; }
    CTabInstrument* GetInstrumentTab() const { return m_instrument; }
    CTabSampPreset* GetSampPresetTab() const { return m_sampPreset; }
    CTabSimple* GetSimpleTab() const { return m_simple; }
    CTabSynth* GetSynthTab() const { return m_synth; }
    CTabEncode* GetEncodeTab() const { return m_encode; }

private:
    struct SPageSlot {
        size_t m_index = 0;
        wxWindow* m_panel = nullptr;
    };

    // Puts page into its panel's sizer or takes it out.
    void PlaceInPanel(CTabBase* page, bool active);
    // The first notebook page whose text is title, or wxNOT_FOUND.
    int FindPage(const wxString& title) const;
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);

    std::vector<CTabBase*> m_tabs;
    // The view's context, handed to each page.
    TabLogic::CPageContext m_context;
    int m_currentTabId = -1;
    bool m_initialised = false;
    std::array<SPageSlot, 10> m_slots{};
    CTabImport* m_import = nullptr;
    CTabLoop* m_loop = nullptr;
    CTabStart* m_start = nullptr;
    CTabStart2nd* m_start2nd = nullptr;
    CTabInstrument* m_instrument = nullptr;
    CTabSampPreset* m_sampPreset = nullptr;
    CTabSimple* m_simple = nullptr;
    CTabSynth* m_synth = nullptr;
    CTabEncode* m_encode = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CNoteBook);
};
