#pragma once
// The strip at the top of the editor pages: the keyboard, and beside it the focus group (note
// of the focused zone, zone count, "Auto Focus"), the instrument group ("Generate", the size
// of the generated instrument, "Transfer to instrument") and the player group (play, stop,
// volume). It shows project state and writes three system parameters; "Generate", play and
// stop travel up as button events. The page that owns it passes each change on. GUI thread
// only.

#include <array>
#include <cstdint>

#include <wx/string.h>

#include "project/SyncHandler.h"
#include "src/panel/logic/StripGeometry.h"
#include "src/panel/strips/KeyLayout.h"
#include "widgets/HelpText.h"
#include "widgets/PnlCustomBase.h"

class wxBitmapButton;
class wxCheckBox;
class wxSizeEvent;
class wxSlider;
class wxStaticBoxSizer;
class wxStaticText;

class CTopPanel : public Widgets::CPnlCustomBase, public Project::IView, public Tooltip::IHelpText {
public:
    enum EGroup { kGroupKeyboard = 0, kGroupFocus = 1, kGroupInstrument = 2, kGroupPlayer = 3 };

    CTopPanel() = default;
    explicit CTopPanel(wxWindow* parent);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0) override;

    // The keyboard's key layout, for pages that line their drawing up with the keys.
    Kbd::CKeyboardPanelBase* GetKeyboard() const { return m_keyboard; }
    CPnlKeyboard* GetKeyboardWindow() const { return m_keyboard; }
    void ShowGroup(int group, bool show);
    bool IsGroupShown(int group) const { return m_groups[size_t(group)]; }
    void EnableKeyboard(bool enable);
    void CancelKeyboardDrag();
    void SetKeyboardOption(uint8_t option);
    bool SetBackgroundColour(const wxColour& colour) override;

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}
    // Tooltip::IHelpText: the keyboard's answer, or kNoArea without a keyboard.
    int32_t GetHelpId(const wxPoint& screenPoint, wxPoint& areaOrigin) override;

    // The project written to (null: the current one); for tests.
    void SetProject(Project::CProject* project) { m_project = project; }

    wxStaticText* GetNoteText() const { return m_noteText; }
    wxStaticText* GetZoneCountText() const { return m_zoneCountText; }
    wxStaticText* GetSizeText() const { return m_sizeText; }
    wxCheckBox* GetAutoFocusBox() const { return m_autoFocusBox; }
    wxCheckBox* GetDownloadBox() const { return m_downloadBox; }
    wxSlider* GetVolumeSlider() const { return m_volumeSlider; }
    wxBitmapButton* GetPlayButton() const { return m_playButton; }
    wxBitmapButton* GetStopButton() const { return m_stopButton; }
    // The static box sizer of a group (1 to 3), or null.
    wxStaticBoxSizer* GetGroupBox(int group) const;

private:
    void CreateControls();
    Project::CProject* Project() const;

    void OnDownload(wxCommandEvent& event);
    void OnAutoFocus(wxCommandEvent& event);
    void OnVolume(wxScrollEvent& event);
    void OnSize(wxSizeEvent& event);

    CPnlKeyboard* m_keyboard = nullptr;
    wxBitmapButton* m_playButton = nullptr;
    wxBitmapButton* m_stopButton = nullptr;
    wxCheckBox* m_downloadBox = nullptr;
    wxCheckBox* m_autoFocusBox = nullptr;
    wxSlider* m_volumeSlider = nullptr;
    wxStaticText* m_sizeText = nullptr;
    wxStaticText* m_noteText = nullptr;
    wxStaticText* m_zoneCountText = nullptr;
    std::array<bool, 4> m_groups{};
    int m_layoutDepth = 0;
    Kbd::SKeyMetrics m_keySizes;
    wxSize m_lastSize{0, 0};
    Project::CProject* m_project = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CTopPanel);
    wxDECLARE_EVENT_TABLE();
};
