/*
 * Ties the generation engine to the instrument transfer and passes connection notifications to
 * whichever of them has to act. Generate starts the engine, which reaches the transfer through a
 * small adapter; download results arrive at this page and go on to the engine. Opening a project
 * also works out its generated file's name, so that the recorded size can be updated.
 */
#include "src/tab/TabEncode.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "codec/CodecVersionList.h"
#include "codec/EncodeOutputNames.h"
#include "project/ProjectManager.h"
#include "src/main/logic/CommandTable.h"
#include "src/tab/Tabs.h"
#include "widgets/Placeholder.h"

wxIMPLEMENT_DYNAMIC_CLASS(CEntryList, wxListCtrl);
// CTabBase declares no wxWidgets class information, so the base named here is the one above it.
wxIMPLEMENT_DYNAMIC_CLASS(CTabEncode, Widgets::CPnlCustomBase);

// Members are built in declaration order, which puts the transfer, adapter and jobs before the
// engine that receives them. Keep that order in the class.
CTabEncode::CTabEncode()
    : CTabBase(kTabEncode, "Encode"), m_transfer(this), m_actions(m_transfer), m_engine(m_jobs, m_actions)
{
}

CTabEncode::~CTabEncode() = default;

bool CTabEncode::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    CreateControls(parent);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}

void CTabEncode::CreateControls(wxWindow* parent)
{
    // When the layout cannot be loaded, a plain panel stands in; the handle test avoids creating a
    // window that already exists.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_ENCODE_DIALOG") && !GetHandle())
        wxPanel::Create(parent, wxID_ANY);
    m_log = Widgets::FindControl<wxTextCtrl>(this, "ID_ENCODE_LOG", "wxTextCtrl");
    m_recordPanel = Widgets::FindControl<wxPanel>(this, "ID_PANEL_RECORD", "wxPanel");
    m_categoryPanel = Widgets::FindControl<wxPanel>(this, "ID_PANEL_CATEGORY", "wxPanel");
    if (m_recordPanel)
        m_recordPanel->Hide();
    if (m_categoryPanel)
        m_categoryPanel->Hide();
}

bool CTabEncode::Generate(const Kivo::Codec::CodecVersion& version, const Codec::EncodeOutputNames& names,
                          bool transfer, IEncode* listener)
{
    // With the test hook set, the engine is not called at all.
    if (m_testGenerate)
        return m_testGenerate(version, names, transfer, listener);
    return m_engine.Generate(version, names, transfer, listener);
}

int CTabEncode::BrowseInstrument()
{
    return m_transfer.TransferBrowse();
}

void CTabEncode::OnConnectionEvent(Kivo::ProtocolManager::CManager* manager, Kivo::ProtocolManager::IProgress*)
{
    m_transfer.AttachManager(manager);
}

void CTabEncode::OnTransferConnected(int) {}

void CTabEncode::OnTransferOnline(int state)
{
    // The end of the protocol manager's queue continues or ends the transfer's step.
    m_transfer.TransferCompleted(state, 0, 0);
}

void CTabEncode::OnTransferOffline() {}

void CTabEncode::OnTransferDisconnected()
{
    // The transfer lets go of the manager first, so the engine handles the disconnect with it
    // already detached.
    m_transfer.DetachManager();
    m_engine.OnDisconnected();
}

void CTabEncode::OnTransferResult(int kind, const wxString& text) { m_engine.OnDownloadResult(kind, text); }

void CTabEncode::OnTransferCancelled(int32_t, int32_t, int32_t) { m_engine.OnDownloadCancelled(); }

void CTabEncode::OnProjectOpen(Project::CProject& project)
{
    CTabBase::OnProjectOpen(project);
    const Project::CProjectManager* manager = Context().Manager();
    if (!manager)
        return;
    const Kivo::Codec::CodecVersion& version = Codec::GetCodecVersion(Codec::GetCodecVersionList(), 3);
    const Codec::EncodeOutputNames names(version, m_mediaFolder ? m_mediaFolder() : wxString(), *manager);
    TabLogic::CGenerateEngine::UpdateGeneratedSize(project, names.GetFileName());
}

void CTabEncode::RegisterCommands(ShellLogic::CCommandTable& table)
{
    // The handler captures this page, so the row must not run after the page is destroyed.
    table.Register({ShellLogic::MakeRow("ID_OPEN_MANAGER", "Manager", ShellLogic::RowFlag::kLocked, {},
                                        [this](const ShellLogic::SCommandCall&) { BrowseInstrument(); })});
}
