/*
 * Runs a real manager against fakes and records what it reports, so a test can compare the log
 * with an expected sequence. The fixture hands its clock, bus, factories and prompt to scoped
 * service guards while it is constructed, and Make builds the manager afterwards. From there a
 * test plugs the instrument, moves the manual clock and settles the bus, and plays the file
 * manager's part by calling the manager's callbacks itself. Teardown relies on the order in which
 * the members are declared.
 */
#pragma once
// A protocol manager over the simulated instrument on USB, with a scripted file manager,
// a recording main frame, progress object and prompt, and the manual clock.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/PortManager.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/Factory.h"
#include "kivo/usb/USBMan.h"
#include "tests/support/FakeFileManager.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tools/siminstrument/SimInstrument.h"

namespace PMTest {

using Log = std::vector<std::string>;

inline std::string S(const wxString& text)
{
    return text.utf8_string();
}

// The main frame, the progress object and the prompts, all writing to one log.
class CFrameRecorder : public Kivo::ProtocolManager::ICallback,
                       public Kivo::ProtocolManager::IProgress,
                       public Kivo::IUserPrompt {
public:
    void OnContentChanged() override
    {
        // Logged before the hook runs, here and in the other callbacks that have one, so a hook
        // finds its own event in the log and whatever it triggers comes after it.
        log.push_back("content");
        if (onContentChanged)
            onContentChanged();
    }
    void OnSynchronised(int32_t r) override
    {
        log.push_back("synced " + std::to_string(r));
        if (onSynchronised)
            onSynchronised();
    }
    void OnDisconnected() override
    {
        log.push_back("disconnected");
        if (onDisconnected)
            onDisconnected();
    }
    void OnProtocolsNotSupported(const wxString& text) override { log.push_back("protocols " + S(text)); }
    void OnIdle(int32_t r) override
    {
        log.push_back("idle " + std::to_string(r));
        if (onIdle)
            onIdle(r);
    }
    void OnBusy() override
    {
        log.push_back("busy");
        if (onBusy)
            onBusy();
    }
    void OnClosed() override { log.push_back("closed"); }
    void OnStatusText(const wxString& text, int32_t field, int32_t) override
    {
        log.push_back("status " + std::to_string(field) + " " + S(text));
        if (onStatus)
            onStatus(S(text));
    }
    void OnInstrumentEvent(const wxEvent&) override { log.push_back("event"); }
    // The frame's and the progress object's error boxes alike.
    void ShowError(const wxString& message, const wxString& caption) override
    {
        log.push_back("error " + S(caption) + ": " + S(message));
    }
    void OnPartitionCheck(int32_t p, int32_t verdict, const wxString&) override
    {
        log.push_back("check " + std::to_string(p) + " " + std::to_string(verdict));
    }

    void SetStatusText(const wxString& text) override { log.push_back("progress " + S(text)); }
    void EnableCancel(bool) override {}
    void Reserved4(int32_t) override {}
    bool cancelProgress = false;
    void OnTargetPartition(int32_t p, int32_t bank) override
    {
        log.push_back("target " + std::to_string(p) + " " + std::to_string(bank));
    }
    // True asks the running queue to cancel, as the progress panel's button does.
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord&) override { return cancelProgress; }

    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        log.push_back("box " + S(title) + ": " + S(text));
        styles.push_back(style);
        // Answers are used up front to back, one a box: with {wxYES, wxNO} the first box gets
        // wxYES, the second wxNO and a third wxOK.
        if (answers.empty())
            return wxOK;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest& request, wxString&) override
    {
        log.push_back("folder " + S(request.m_message));
        return false;
    }

    Log Take()
    {
        Log out;
        // Swapping empties log, so each call gives only the entries made since the last one.
        out.swap(log);
        return out;
    }

    // A file-manager listener that ignores everything.
    Kivo::ProtocolManager::CManager::CDummyNotifyer m_null;
    Log log;
    std::vector<long> styles;
    std::vector<int> answers;  // of the next boxes; wxOK when none are left
    std::function<void()> onSynchronised;
    std::function<void()> onContentChanged;
    std::function<void()> onBusy;
    std::function<void(int32_t)> onIdle;
    std::function<void()> onDisconnected;
    std::function<void(const std::string&)> onStatus;  // after each status text is logged
};

class CFakeCache : public Kivo::ProtocolManager::IFileCache {
public:
    wxString GetFolder() const override { return "/cache"; }
    int32_t GetCurrentSize() const override { return 3; }
    int32_t GetLimit() const override { return 1024; }
};

// Makes scripted file managers and remembers the last one.
class CFakeFactory : public Kivo::ProtocolManager::IFileManagerFactory {
public:
    // The folder and limit asked for are ignored: GetLimit returns 1024 whatever the settings say,
    // and agrees with Make only because both write the same number.
    std::unique_ptr<Kivo::ProtocolManager::IFileCache> CreateFileCache(const wxString&, int32_t) override
    {
        return std::make_unique<CFakeCache>();
    }
    std::unique_ptr<Kivo::ProtocolManager::IFileManager> CreateFileManager(
        Tumo::Port::CPortUSBBase&, const Kivo::ProtocolManager::SFileManagerConfig* config,
        Kivo::ProtocolManager::IFileCache&) override
    {
        auto fm = std::make_unique<CFakeFileManager>();
        // Handed over at creation, so partitionNames must be filled before the manager asks for a
        // file manager; later changes reach only the next one.
        fm->m_partitionList.m_names = partitionNames;
        // The caller owns the file manager. last only observes it and must not be used once the
        // manager has dropped it; config likewise is a bare pointer to the caller's settings.
        last = fm.get();
        this->config = config;
        ++made;
        return fm;
    }
    std::vector<wxString> partitionNames;  // the instrument's partitions, given to each file manager
    CFakeFileManager* last = nullptr;
    const Kivo::ProtocolManager::SFileManagerConfig* config = nullptr;
    int made = 0;
};

inline SimInstrument::SIdentity Identity(uint16_t version = 436)
{
    SimInstrument::SIdentity id;
    id.version = version;
    return id;
}

class CManagerFixture : public testing::Test {
protected:
    using CManager = Kivo::ProtocolManager::CManager;

    explicit CManagerFixture(SimInstrument::SIdentity identity = Identity()) : m_sim(std::move(identity))
    {
        // The instrument is only added to the bus here; Plug is left to the test or to
        // Synchronise, so Make can come first.
        m_main = &m_bus.AddDevice(m_sim, "sim:1-1");
    }
    ~CManagerFixture() override
    {
        // Lets the port manager's waits during teardown advance the manual clock instead of taking
        // real time. The cast gives null for a port manager of another class, and m_pm is empty
        // when the test never called Make; both skip this step.
        if (auto* pm = m_pm ? dynamic_cast<Kivo::ProtocolManager::CPortManager*>(m_pm->GetPortManager()) : nullptr)
            pm->GetFactory().GetManager().SetSleep([this](int ms) { m_clock.Advance(ms); });
        m_pm.reset();
        SimTest::Settle(m_bus);
    }

    void Make(uint32_t mask = 14, uint32_t featureMask = 0, int32_t portManagerKind = 0)
    {
        Kivo::ProtocolManager::SFileManagerConfig settings;
        settings.m_cacheLimit = 1024;
        // m_frame is passed twice, as callback and as progress object, so both write to one log.
        // On a second call the new manager is constructed before the old one is destroyed, as the
        // assignment comes last.
        m_pm = std::make_unique<CManager>(Kivo::USB::CDeviceFilter(Kivo::USB::kAnyModel, 0), mask, featureMask,
                                          &m_frame, &m_frame, settings, portManagerKind);
    }
    void Rescan()
    {
        m_clock.Advance(250);
        SimTest::Settle(m_bus);
    }
    void Settle() { SimTest::Settle(m_bus); }
    // Needs a file manager already made, as last is null until then, and refers to the newest one.
    CFakeFileManager& Fm() { return *m_fmFactory.last; }
    // The file manager reports that it is ready again.
    void Ready()
    {
        m_pm->OnState(-2, 0, 0, "ready");
        Settle();
    }
    // Connects and lets the file manager answer every step of the synchronisation.
    void Synchronise()
    {
        // Make must have been called, since m_pm is used unchecked below. Rescan follows Plug so
        // that the manager can meet the instrument before the file manager's answers arrive.
        m_sim.Plug();
        Rescan();
        m_pm->OnContentChanged();
        m_pm->OnContentVersion(0);
        Ready();
        Ready();
    }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    // Another instrument on the bus; it lives as long as the bus.
    SimInstrument::CSimInstrument& AddSim(const SimInstrument::SIdentity& identity, const std::string& path)
    {
        // Held by pointer, so the reference returned and the one given to the bus stay valid when
        // the vector grows.
        m_others.push_back(std::make_unique<SimInstrument::CSimInstrument>(identity));
        m_bus.AddDevice(*m_others.back(), path);
        return *m_others.back();
    }

    // The instruments stand before m_bus and so are destroyed after it, as the bus was given
    // references to them.
    SimInstrument::CSimInstrument m_sim;
    std::vector<std::unique_ptr<SimInstrument::CSimInstrument>> m_others;
    SimInstrument::CSimUsbBus m_bus;
    // Like the other guards, declared after the object it is given, and so gone before that object
    // is.
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_providerGuard{m_bus};
    SimInstrument::CSimUsbDevice* m_main = nullptr;
    Kivo::Product::CProductFactory m_products;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_productGuard{m_products};
    CFakeFactory m_fmFactory;
    Kivo::TScopedService<Kivo::ProtocolManager::IFileManagerFactory> m_fmGuard{m_fmFactory};
    CFrameRecorder m_frame;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_frame};
    std::unique_ptr<CManager> m_pm;
};

}  // namespace PMTest
