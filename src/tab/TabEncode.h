#pragma once
// The encode page (tab id 9): the generation engine with the instrument actions behind the
// view's generate and transfer commands. Its window holds the batch-encoding controls of its
// layout, which have no behaviour; the view never shows it. GUI thread only.

#include <functional>
#include <memory>

#include <wx/listctrl.h>

#include "src/framework/instrument/InstrumentTransfer.h"
#include "src/tab/TabBase.h"
#include "src/tab/logic/EncodeListener.h"
#include "src/tab/logic/GenerateEngine.h"
#include "src/tab/logic/GenerateJobs.h"

class wxTextCtrl;
class wxPanel;

namespace Codec {
class EncodeOutputNames;
}
namespace Kivo::ProtocolManager {
class CManager;
class IProgress;
}  // namespace Kivo::ProtocolManager

// The list control "ID_LISTCTRL" of the layout; no behaviour of its own.
class CEntryList : public wxListCtrl {
public:
    CEntryList() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(CEntryList);
};

// The instrument actions as the generation engine reaches them.
class CTransferActions : public TabLogic::IInstrumentActions {
public:
    explicit CTransferActions(CInstrumentTransfer& transfer) : m_transfer(transfer) {}
    bool IsInstrumentAvailable() override { return m_transfer.IsInstrumentAvailable(); }
    int TransferDownload(const wxString& path) override { return m_transfer.TransferDownload(path); }

private:
    CInstrumentTransfer& m_transfer;
};

class CTabEncode : public CTabBase, public IDownloader {
public:
    CTabEncode();
    ~CTabEncode() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    // Generates the instrument's sample file and, with transfer, sends it; reports to the
    // listener. True when a generation was started (its end is reported later); false
    // also while one runs.
    bool Generate(const Kivo::Codec::CodecVersion& version, const Codec::EncodeOutputNames& names, bool transfer,
                  IEncode* listener);
    // The instrument's files (the instrument actions' browse).
    int BrowseInstrument();
    // The Manager menu's Open row.
    void RegisterCommands(ShellLogic::CCommandTable& table) override;
    // The view hands over the protocol manager it was given.
    void OnConnectionEvent(Kivo::ProtocolManager::CManager* manager, Kivo::ProtocolManager::IProgress* progress);
    // The protocol manager's notifications as the view forwards them: connected, idle with
    // the queue's result (the transfer's next step), busy, disconnected.
    void OnTransferConnected(int status);
    void OnTransferOnline(int state);
    void OnTransferOffline();
    void OnTransferDisconnected();

    // IDownloader
    void OnTransferResult(int kind, const wxString& text) override;
    void OnTransferCancelled(int32_t result, int32_t a, int32_t b) override;

    // Project::IView: the generated file's size at open.
    void OnProjectOpen(Project::CProject& project) override;

    int GetState() const { return m_engine.GetState(); }
    TabLogic::CGenerateEngine& GetEngine() { return m_engine; }
    CInstrumentTransfer& GetTransfer() { return m_transfer; }
    wxTextCtrl* GetLog() const { return m_log; }
    wxPanel* GetRecordPanel() const { return m_recordPanel; }
    wxPanel* GetCategoryPanel() const { return m_categoryPanel; }

    // Where generated files go for a project without a file of its own ("MediaFilesDir").
    void SetMediaFolderSource(std::function<wxString()> source) { m_mediaFolder = std::move(source); }

    // Test hook: what Generate does in place of the engine.
    using GenerateFn = std::function<bool(const Kivo::Codec::CodecVersion& version,
                                          const Codec::EncodeOutputNames& names, bool transfer, IEncode* listener)>;
    void SetTestGenerate(GenerateFn generate) { m_testGenerate = std::move(generate); }

private:
    void CreateControls(wxWindow* parent);

    CInstrumentTransfer m_transfer;
    CTransferActions m_actions;
    TabLogic::CCodecJobs m_jobs;
    TabLogic::CGenerateEngine m_engine;
    GenerateFn m_testGenerate;
    std::function<wxString()> m_mediaFolder;
    wxTextCtrl* m_log = nullptr;
    wxPanel* m_recordPanel = nullptr;
    wxPanel* m_categoryPanel = nullptr;
    wxDECLARE_DYNAMIC_CLASS(CTabEncode);
};
