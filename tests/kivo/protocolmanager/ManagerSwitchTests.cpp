// Taking another instrument through the device list: the link to the current one is closed
// with the farewell, and the chosen one is connected after the session closed.
#include "tests/support/ManagerTestUtil.h"

#include "kivo/protocolmanager/PortManagerMulti.h"
#include "kivo/protocolmanager/ProbeDialog.h"
#include "kivo/usb/DeviceInfo.h"

using namespace PMTest;
using Kivo::ProtocolManager::CManager;

namespace {

// Plays the device list without a window: rows are kept as they arrive, and Pick stands for the
// user's choice.
class CPickList : public Kivo::ProtocolManager::IProbeListView {
public:
    void SetListener(Kivo::ProtocolManager::IProbeDialog* listener) override { m_listener = listener; }
    void AddRow(const Kivo::ProtocolManager::SProbeRow& row) override { m_rows.push_back(row); }
    void ClearRows() override { m_rows.clear(); }
    void ShowListModal() override { m_shown = true; }
    void HideList() override { m_shown = false; }
    bool IsListShown() const override { return m_shown; }
    // The user's OK on the row of a serial number.
    bool Pick(const std::string& label)
    {
        // Labels hold more than the product name, so a part of the label is enough for a match.
        // The first matching row wins; with no match the listener hears nothing and the list stays
        // as it was.
        for (const auto& row : m_rows)
            if (row.m_label.utf8_string().find(label) != std::string::npos) {
                // Closed before the listener is told, so whatever OnSelect starts already finds
                // the list hidden.
                m_shown = false;
                m_listener->OnSelect(row.m_deviceIndex);
                return true;
            }
        return false;
    }

    Kivo::ProtocolManager::IProbeDialog* m_listener = nullptr;
    std::vector<Kivo::ProtocolManager::SProbeRow> m_rows;
    bool m_shown = false;
};

class CPickListFactory : public Kivo::ProtocolManager::IProbeListViewFactory {
public:
    std::unique_ptr<Kivo::ProtocolManager::IProbeListView> CreateProbeListView(const wxString&) override
    {
        auto view = std::make_unique<CPickList>();
        // The caller owns the view. This pointer only observes it and is valid as long as the
        // caller keeps the view.
        m_last = view.get();
        return view;
    }
    CPickList* m_last = nullptr;
};

SimInstrument::SIdentity Second()
{
    SimInstrument::SIdentity id = Identity();
    id.serial = "SIM-0002";
    id.product = "Second Instrument";
    return id;
}

class ManagerSwitch : public CManagerFixture {
protected:
    void Run(int ms)
    {
        m_clock.Advance(ms);
        Settle();
    }
    // Brings a newly connected manager to idle, which the test asserts right after the call; the
    // switch has to start from that state.
    void FinishSynchronisation()
    {
        m_pm->OnContentChanged();
        m_pm->OnContentVersion(0);
        Ready();
        Ready();
    }

    CPickListFactory m_lists;
    Kivo::TScopedService<Kivo::ProtocolManager::IProbeListViewFactory> m_listGuard{m_lists};
};

}  // namespace

TEST_F(ManagerSwitch, PickingAnotherInstrumentClosesTheLinkFirst)
{
    SimInstrument::CSimInstrument& second = AddSim(Second(), "sim:1-2");
    Make(14, 0, Kivo::ProtocolManager::kMultiDevice);
    m_sim.Plug();
    second.Plug();
    Rescan();
    // Two instruments are plugged in, so the half second ends in the list instead of a connection.
    Run(500);
    CPickList* list = m_lists.m_last;
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->m_shown);
    ASSERT_TRUE(list->Pick("Simulated Instrument"));
    Run(50);
    FinishSynchronisation();
    ASSERT_TRUE(m_pm->IsIdle());
    // Empties the frame's log, so the checks at the end see the switch alone.
    m_frame.Take();

    m_pm->GetPortManager()->ShowDeviceList();
    ASSERT_TRUE(list->m_shown);
    ASSERT_TRUE(list->Pick("Second Instrument"));
    // The farewell runs; the file manager's part waits for its answer.
    EXPECT_EQ(CManager::kClosing, m_pm->GetState());
    // Checked before Settle: the pick has only asked for the release so far, and the request stays
    // open until the Ready below.
    EXPECT_TRUE(m_pm->IsReleaseRequested());
    Settle();
    EXPECT_FALSE(m_sim.IsUpstreamEnabled());
    Ready();
    EXPECT_FALSE(m_pm->IsReleaseRequested());
    // The chosen instrument is connected 50 ms after the session closed, not inside the closing
    // itself.
    Run(50);
    const Log log = m_frame.Take();
    // The switch ends in a new connection, so the frame must not hear "closed" on the way.
    EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), "closed"));
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "status 4 Connected to Second Instrument v4.36"));
    EXPECT_EQ("SIM-0002", S(m_pm->GetPortManager()->GetDeviceInfo().GetSerialNumber()));
}
