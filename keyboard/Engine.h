#pragma once
// The keyboard engine: one per program, made and destroyed by the main view, kept by the
// installed engine home (EngineHome.h). It keeps the
// key table, the two zone layouts (0 the project's, 1 the preview of an edit on a clone),
// the pressed and marked flags, and the registered panels; it builds the layouts from the
// project, previews edits and applies drops. GUI thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "keyboard/KeyTypes.h"
#include "keyboard/ZoneLayout.h"

class wxEvtHandler;

namespace Project {
class CProject;
class CSyncInfo;
class CZone;
}  // namespace Project

namespace Kbd {

// A zone's root key as a whole key number.
int ZoneRootKey(const Project::CZone& zone);

class CEngine : public IVisualState {
public:
    // Builds the engine on the limits' key range and makes it the live one of the installed
    // home (EngineHome.h; an earlier one is deleted). view receives the posted CPnlKbdEvent events; it may be null. An engine
    // that panels still use when it is replaced or destroyed lives on, uninstalled, until its
    // last panel leaves (panels keep a reference to their engine).
    static CEngine* Create(wxEvtHandler* view);
    static void Destroy();
    static CEngine* Get();
    // The installed engine, or one kept for its panels.
    static bool IsLive(const CEngine* engine);

    ~CEngine() override;
    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    wxEvtHandler* GetView() const { return m_view; }

    // ---- Key table and key state ----
    SKeyInfo GetKeyInfo(int key) const override;
    const SKeyRange& GetKeyRange() const { return m_keys; }
    // Both within 0..126, lowest <= highest; otherwise nothing changes.
    void SetKeyRange(int lowest, int highest);
    void SetKeyPressed(int key, bool pressed);
    void SetAllKeysPressed(bool pressed);
    void SetKeyMarked(int key, bool marked);

    // ---- Panels ----
    void AddPanel(IKeyboardPnl* panel);
    // A panel going away leaves the list.
    void RemovePanel(IKeyboardPnl* panel);
    void InvalidatePanels();
    const std::vector<IKeyboardPnl*>& GetPanels() const { return m_panels; }

    // ---- Layouts ----
    int GetActiveLayoutIndex() const { return m_active; }
    const CZoneLayout& GetActiveLayout() const { return *m_layouts[static_cast<size_t>(m_active)]; }
    const CZoneLayout& GetLayout(int index) const { return *m_layouts.at(static_cast<size_t>(index)); }
    void OnProjectChanged(Project::CProject& project, const Project::CSyncInfo& info);
    void BuildLayout(const Project::CProject& project);
    void UpdateSamples(const Project::CProject& project);
    // How many times BuildLayout has run.
    int GetLayoutBuilds() const { return m_layoutBuilds; }

    // ---- Previews and drops, on the current project ----
    void PreviewEdit(EPreviewOp op, EPreviewSubject subject, int key);
    void PreviewFileDrop(int key);
    void ClearPreview();
    void PreviewZoneSelection(const std::vector<int>& rootKeys, bool focusFirst);
    void PreviewStrokeSelection(const std::vector<int>& indices, bool focusFirst);
    void SelectZones(const std::vector<int>& rootKeys, bool focusFirst);
    void SelectStrokes(const std::vector<int>& indices, bool focusFirst);
    static void SelectZones(Project::CProject& project, const std::vector<int>& rootKeys, bool focusFirst);
    static void SelectStrokes(Project::CProject& project, const std::vector<int>& indices, bool focusFirst);
    bool CanApplyDrop(EPreviewOp op, EPreviewSubject subject, int key) const;
    void ApplyDrop(EPreviewOp op, EPreviewSubject subject, int key);
    void PostFilesDropped(int area, int key, const wxArrayString& files);

    // The anchors of the last selection previews: (-1, -1) and (17, 17) when none.
    std::pair<int, int> GetZoneAnchor() const { return m_zoneAnchor; }
    std::pair<int, int> GetSampleAnchor() const { return m_sampleAnchor; }

private:
    explicit CEngine(wxEvtHandler* view);

    CZoneLayout& Active() { return *m_layouts[static_cast<size_t>(m_active)]; }
    // Sets the selection marks of layout 0 from the project without laying it out again; false
    // when layout 0 has not been built from the project.
    bool UpdateSelection(const Project::CProject& project);
    // Builds layout 1 from the clone and highlights the key; the clone is the caller's.
    void ShowPreview(const Project::CProject& clone, int key);
    static void EditClone(Project::CProject& clone, EPreviewOp op, EPreviewSubject subject, int key, bool& moveFailed);

    // What a move preview needs of the project to be sure it has not changed since a trial.
    struct SProjectState {
        const Project::CProject* project = nullptr;
        uint64_t stamp = 0;
        int32_t zones = 0;
        int32_t strokes = 0;
        int32_t media = 0;
        int32_t focusZone = 0;
        int32_t focusStroke = 0;
        int32_t focusNote = 0;
        std::vector<int32_t> zoneSelection;
        std::vector<int32_t> strokeSelection;
        bool operator==(const SProjectState&) const = default;
    };
    // A header move tried on a clone: the preview that follows for the same key and an
    // unchanged project shows this clone instead of repeating the move on a new one.
    struct SMoveTrial {
        std::unique_ptr<Project::CProject> clone;
        int key = -1;
        bool moved = false;
        SProjectState state;
    };
    static SProjectState StateOf(const Project::CProject& project);
    // Takes the kept trial when it matches; it is dropped in any case.
    std::unique_ptr<SMoveTrial> TakeTrial(const Project::CProject& project, int key);
    // A copy of the project to edit for a preview or a trial: the kept one made equal to the
    // project again, or a new clone. Give it back with KeepCopy when done.
    std::unique_ptr<Project::CProject> TakeCopy(const Project::CProject& project) const;
    void KeepCopy(std::unique_ptr<Project::CProject> copy) const;

    wxEvtHandler* m_view;
    std::array<std::unique_ptr<CZoneLayout>, 2> m_layouts;
    int m_active = 0;
    SKeyRange m_keys;
    std::vector<IKeyboardPnl*> m_panels;
    // The zones layout 0 was built from: those on keys by their zone index, then the
    // disabled ones in the order they were added.
    std::vector<int32_t> m_layoutZones;
    std::vector<int32_t> m_disabledZones;
    bool m_layoutBuilt = false;
    int m_layoutBuilds = 0;
    std::pair<int, int> m_zoneAnchor{-1, -1};
    std::pair<int, int> m_sampleAnchor{kNoButton, kNoButton};
    mutable std::unique_ptr<SMoveTrial> m_trial;
    // The copy that previews and trials edit, kept between them; dropped when the project
    // changes.
    mutable std::unique_ptr<Project::CProject> m_copy;
};

}  // namespace Kbd
