/*
 * Forwards calls straight to a live page, so a test reads and drives the page's real members
 * rather than a copy of them. Getters look at the page at the moment of the call, and the other
 * methods pass their arguments through unchanged. The probe keeps no state beyond its reference to
 * the page, so two probes on one page see each other's effects. It adds no checks or ordering:
 * whatever a step needs to have run first, the test must arrange.
 */
#pragma once
// The window tests' view of the one-page editor's own state and handlers: what only the window
// shows or does (its enabling, its timers and popups, the handlers the event table calls). The
// page's edits of the project are tested on its engine (TabSimple::CPageEdits).

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/tab/simple/TabSimple.h"

class CTabSimpleProbe {
public:
    // Only a reference is bound here, so the page must outlive the probe.
    explicit CTabSimpleProbe(CTabSimple& page) : m_page(page) {}

    // The event table's rows.
    using SEventSource = CTabSimple::SEventSource;
    // Static, so a test can inspect the rows without building a page. The vector comes back by
    // value.
    static std::vector<SEventSource> EventSources() { return CTabSimple::EventSources(); }
    // Returns a reference, not a snapshot: copy it before triggering an event if the counts before
    // and after are to be compared.
    const std::vector<int>& GetEventRowHits() const { return m_page.m_eventRowHits; }

    // State.
    bool AreControlsEnabled() const { return m_page.m_controlsEnabled; }
    bool IsToolbarEnabled() const { return m_page.m_toolbarEnabled; }
    bool IsInstrumentReady() const { return m_page.m_instrumentReady; }
    // Writes the flag alone. OnInstrumentConnected is not run, so nothing that handler does
    // happens here.
    void SetInstrumentReady(bool ready) { m_page.m_instrumentReady = ready; }
    bool IsMonitorInitialised() const { return m_page.m_monitorInitialised; }
    int GetStatusUpdateCount() const { return m_page.m_statusUpdateCount; }
    int GetPlayState() const { return m_page.m_playState; }
    std::pair<int, int> GetGraphSelection() const { return m_page.m_selection; }
    double GetMenuPosition() const { return m_page.m_menuPosition; }
    int GetMenuStrokeIndex() const { return m_page.m_menuStrokeIndex; }
    // This and the getters below lend a raw pointer that the page still owns. It is null while the
    // page's smart pointer is empty, must not be deleted, and dangles once the page resets that
    // member.
    const CCategoryList* GetCategories() const { return m_page.m_categories.get(); }
    TabSimple::CRecordHandler* GetRecordHandler() const { return m_page.m_recordHandler.get(); }
    Tooltip::CTooltip* GetTooltip() const { return m_page.m_tooltip.get(); }
    Status::CAppStateChanger* GetAppStateChanger() const { return m_page.m_appStateChanger.get(); }
    Kivo::ITimer* GetHoverTimer() const { return m_page.m_hoverTimer.get(); }
    Kivo::ITimer* GetTooltipTimer() const { return m_page.m_tooltipTimer.get(); }
    Kivo::ITimer* GetClickTimer() const { return m_page.m_clickTimer.get(); }

    // The window's own steps.
    void EnableControls(bool enable) { m_page.EnableControls(enable); }
    void EnableToolbar(bool enable) { m_page.EnableToolbar(enable); }
    // The array type fixes the table at three sizes, but sizeClass is forwarded without a range
    // check here.
    void ApplySizeClass(wxWindow* control, const std::array<wxSize, 3>& sizes, int sizeClass, bool keepFont)
    {
        m_page.ApplySizeClass(control, sizes, sizeClass, keepFont);
    }
    wxWindow* SizedControl(std::string_view layoutName) const { return m_page.SizedControl(layoutName); }
    void UpdateStatus(bool force) { m_page.UpdateStatus(force); }
    void UpdateHelpButton() { m_page.UpdateHelpButton(); }
    void ShowMeter(bool show) { m_page.ShowMeter(show); }
    void ShowNameStatus(int fitStatus, wxWindow* control) { m_page.ShowNameStatus(fitStatus, control); }
    void InitMonitorOnce() { m_page.InitMonitorOnce(); }
    void GetCurveStyle(GraphViewState& state, int graphIndex) { m_page.GetCurveStyle(state, graphIndex); }
    Kivo::Widget::CStaticText* FindStaticText(const wxString& layoutName, int section)
    {
        return m_page.FindStaticText(layoutName, section);
    }
    Widgets::CButtonBitmap* FindBitmapButton(const wxString& layoutName, int section, const std::string& off,
                                             const std::string& on)
    {
        return m_page.FindBitmapButton(layoutName, section, off, on);
    }
    Widgets::CButtonZoom* FindZoomButton(const wxString& layoutName, const wxString& label, int kind)
    {
        return m_page.FindZoomButton(layoutName, label, kind);
    }
    static int SectionColour(int section) { return CTabSimple::SectionColour(section); }

    // Handlers the event table and the graph call.
    void OnBtnRecord() { m_page.OnBtnRecord(); }
    // Calling a handler directly dispatches no event, so it tests what the handler does, not that
    // a table row leads to it.
    void OnBtnMonitor() { m_page.OnBtnMonitor(); }
    void OnBtnLoopEnable() { m_page.OnBtnLoopEnable(); }
    void OnMonitorSwitched(bool on) { m_page.OnMonitorSwitched(on); }
    void OnChildMouse(bool released) { m_page.OnChildMouse(released); }
    void OnGraphContextMenu(double position) { m_page.OnGraphContextMenu(position); }
    void OnInstrumentConnected() { m_page.OnInstrumentConnected(); }
    void OnRecordStatus(int statusId, int value) { m_page.OnRecordStatus(statusId, value); }
    void ReanalyzeRootKey() { m_page.ReanalyzeRootKey(); }

private:
    // Being a reference, it lets const methods of the probe still reach a modifiable page.
    CTabSimple& m_page;
};

// Allows one-line use such as Probe(page).GetPlayState(). The temporary probe dies with the
// expression, but changes made through it stay in the page.
inline CTabSimpleProbe Probe(CTabSimple& page) { return CTabSimpleProbe(page); }
