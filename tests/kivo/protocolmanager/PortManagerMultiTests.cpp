// The multi-device port manager over two simulated instruments on USB, with a scripted
// device list in place of the dialog.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/protocolmanager/PortManagerMulti.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Factory.h"
#include "kivo/usb/USBMan.h"
#include "kivo/port/PortUSB.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tools/siminstrument/SimInstrument.h"

using namespace Kivo::ProtocolManager;
using namespace Kivo::USB;
using MultiLog = std::vector<std::string>;

namespace {

// Keeps the rows and the open state that a real dialog would show; the tests act as the user
// through Pick and Cancel.
class CFakeProbeList : public IProbeListView {
public:
    void SetListener(IProbeDialog* listener) override { m_listener = listener; }
    void AddRow(const SProbeRow& row) override { m_rows.push_back(row); }
    void ClearRows() override { m_rows.clear(); }
    void ShowListModal() override
    {
        // Counts openings and is not reduced by closing, so a test can tell "never opened" from
        // "opened and closed again".
        ++m_shows;
        m_shown = true;
    }
    void HideList() override { m_shown = false; }
    bool IsListShown() const override { return m_shown; }

    // The user's OK on a row (which closes the list) and Cancel.
    void Pick(int32_t deviceIndex)
    {
        // The listener is told first, so while OnSelect runs the list still counts as shown; it is
        // marked closed only afterwards.
        m_listener->OnSelect(deviceIndex);
        m_shown = false;
    }
    void Cancel()
    {
        m_listener->OnCancel();
        m_shown = false;
    }
    // Needs the whole label, including version and verdict. The pointer leads into m_rows and is
    // invalid after the next AddRow or ClearRows; null means no such row.
    const SProbeRow* RowOf(const std::string& label) const
    {
        for (const auto& row : m_rows)
            if (row.m_label.utf8_string() == label)
                return &row;
        return nullptr;
    }

    IProbeDialog* m_listener = nullptr;
    std::vector<SProbeRow> m_rows;
    int m_shows = 0;
    bool m_shown = false;
};

class CFakeProbeListFactory : public IProbeListViewFactory {
public:
    std::unique_ptr<IProbeListView> CreateProbeListView(const wxString& title) override
    {
        // Kept so that a test can check the title the port manager asks for.
        m_title = title;
        auto view = std::make_unique<CFakeProbeList>();
        m_last = view.get();
        return view;
    }
    CFakeProbeList* m_last = nullptr;
    wxString m_title;
};

// Stands in for the protocol manager: without an instrument it closes the session at once.
class CMultiRecorder : public IPortManager {
public:
    void OnConnected() override
    {
        m_connected = true;
        // Logged before a refusal can run, so "connected" comes ahead of the "disconnected" that
        // the nested DropDevice causes.
        log.push_back("connected");
        // The protocol manager's refusal of the instrument, inside the report.
        if (std::exchange(rejectNext, false)) {
            pm->DropDevice();
            pm->ShowDeviceList();
        }
    }
    void OnDisconnected() override
    {
        m_connected = false;
        log.push_back("disconnected");
    }
    void OnError(const wxString& text) override { log.push_back(text.utf8_string()); }
    void ShowMessage(const wxString&, const wxString& caption) override { log.push_back("box " + caption.utf8_string()); }
    int RequestDisconnect() override
    {
        // Without a connection, OnSessionClosed is called back from inside this request. With one,
        // nothing more happens, and the test must call OnSessionClosed itself; that is how it
        // holds a switch open.
        log.push_back("request disconnect");
        if (!m_connected && pm)
            pm->OnSessionClosed();
        return 0;
    }
    MultiLog Take()
    {
        MultiLog out;
        out.swap(log);
        return out;
    }
    MultiLog log;
    // Not owned. It is set after the port manager has been built, so it is null for calls made
    // during construction, and RequestDisconnect checks for that.
    CPortManagerBase* pm = nullptr;
    bool m_connected = false;
    // Works once: the flag is cleared before the refusal starts, so a later connection is accepted
    // again.
    bool rejectNext = false;
};

SimInstrument::SIdentity Identity(int32_t model, const char* serial, int32_t kind = 0)
{
    SimInstrument::SIdentity id;
    id.modelId = model;
    id.serial = serial;
    id.processorKind = kind;
    return id;
}

class CPortManagerMultiTest : public testing::Test {
protected:
    // A and B share model 35 and differ only in their serial number. X has model 99, which the
    // filter in Make leaves out, and T has processor kind 1 and sits behind a trace interface.
    CPortManagerMultiTest()
        : m_a(Identity(35, "SIM-A")), m_b(Identity(35, "SIM-B")), m_other(Identity(99, "SIM-X")),
          m_trace(Identity(35, "SIM-T", 1))
    {
        m_devA = &m_bus.AddDevice(m_a, "sim:1-1");
        m_bus.AddDevice(m_b, "sim:1-2");
        m_bus.AddDevice(m_other, "sim:1-3");
        m_bus.AddDevice(m_trace, "sim:1-4", kClassGenericTrace);
    }
    ~CPortManagerMultiTest() override
    {
        // Waits while the port manager shuts down then move the manual clock instead of spending
        // real time.
        if (m_pm)
            m_pm->GetFactory().GetManager().SetSleep([this](int ms) { m_clock.Advance(ms); });
        // Destroyed by hand, while the bus is still there to settle what the closing leaves
        // queued.
        m_pm.reset();
        SimTest::Settle(m_bus);
    }
    void Make()
    {
        // The filter asks for processor kind 0 and one of these models, so 35 is compatible and 99
        // is not.
        const int32_t models[] = {33, 35, 7};
        m_pm = std::make_unique<CPortManagerMulti>(m_owner, CDeviceFilter(0, models, 3));
        m_owner.pm = m_pm.get();
        // The view is created while the port manager is constructed, so the factory's last view is
        // the one in use.
        m_list = m_lists.m_last;
    }
    void Run(int64_t ms)
    {
        m_clock.Advance(ms);
        SimTest::Settle(m_bus);
    }
    void PlugAll(std::initializer_list<SimInstrument::CSimInstrument*> devices)
    {
        for (auto* device : devices) {
            device->Plug();
            // The right side is evaluated first (C++17), so the size is the one before the
            // insertion: the first device gets 0, the second 1. This follows the device index as
            // long as each serial number goes through here once and nothing was plugged in before.
            m_slots[device->GetIdentity().serial] = static_cast<int32_t>(m_slots.size());
        }
        // Long enough for a rescan to run and for instruments that answer to deliver their probe
        // results.
        Run(250);
    }

    // The order of the members matters: each service is declared before the guard that registers
    // it, and the instruments before the bus that refers to them, so destruction takes them down
    // in reverse.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CFakeProbeListFactory m_lists;
    Kivo::TScopedService<IProbeListViewFactory> m_listGuard{m_lists};
    SimInstrument::CSimInstrument m_a, m_b, m_other, m_trace;
    SimInstrument::CSimUsbBus m_bus;
    Kivo::TScopedService<IBackendProvider> m_providerGuard{m_bus};
    SimInstrument::CSimUsbDevice* m_devA = nullptr;
    CMultiRecorder m_owner;
    std::unique_ptr<CPortManagerMulti> m_pm;
    CFakeProbeList* m_list = nullptr;
    std::map<std::string, int32_t> m_slots;
};

}  // namespace

TEST_F(CPortManagerMultiTest, SingleCompatibleIsTakenHalfASecondAfterTheLastResult)
{
    Make();
    EXPECT_EQ("Connect Instrument", m_lists.m_title.utf8_string());
    EXPECT_EQ(CPortManagerMulti::kPoolSize, m_pm->GetProbeCount());
    // Index 255 is the mark for no device.
    EXPECT_EQ(255, m_pm->GetDeviceInfo().GetDeviceIndex());
    EXPECT_NE(nullptr, m_pm->GetPort());
    PlugAll({&m_a, &m_other});
    ASSERT_EQ(2u, m_list->m_rows.size());
    const SProbeRow* other = m_list->RowOf("Simulated Instrument (v4.40) Incompatible:  Product does not match.");
    ASSERT_NE(nullptr, other);
    EXPECT_FALSE(other->m_compatible);
    // The half second counts from the last probe result, so at 499 ms nothing may have happened;
    // the next millisecond connects.
    Run(499);
    EXPECT_TRUE(m_owner.log.empty());
    Run(1);
    EXPECT_EQ(MultiLog{"connected"}, m_owner.Take());
    // An incompatible instrument is also plugged in, but it offers no choice, so the user is not
    // asked.
    EXPECT_EQ(0, m_list->m_shows);
    EXPECT_EQ("SIM-A", m_pm->GetDeviceInfo().GetSerialNumber().utf8_string());
    // The connected copy keeps the protocol table.
    EXPECT_EQ(10, m_pm->GetDeviceInfo().GetProtocolVersion(12));
    // Once connected, the pool of probes shrinks to one; it was kPoolSize while searching.
    EXPECT_EQ(1u, m_pm->GetProbeCount());
    EXPECT_EQ(m_pm->GetPort()->GetDeviceInfo().GetSerialNumber(), m_pm->GetDeviceInfo().GetSerialNumber());
}

TEST_F(CPortManagerMultiTest, TwoCompatibleAskTheUser)
{
    Make();
    PlugAll({&m_a, &m_b});
    Run(500);
    // Two candidates mean that neither is taken by itself; after the same 500 ms the list opens
    // instead.
    EXPECT_TRUE(m_owner.log.empty());
    ASSERT_EQ(1, m_list->m_shows);
    ASSERT_EQ(2u, m_list->m_rows.size());
    for (const auto& row : m_list->m_rows) {
        EXPECT_TRUE(row.m_compatible);
        EXPECT_FALSE(row.m_current);
        // Both labels are the same, since they carry no serial number. The test therefore picks by
        // device index, through m_slots.
        EXPECT_EQ("Simulated Instrument (v4.40)", row.m_label.utf8_string());
    }

    // Nothing connected: the session closes at once, and the pick connects 50 ms later.
    m_list->Pick(m_slots.at("SIM-B"));
    EXPECT_EQ(MultiLog{"request disconnect"}, m_owner.Take());
    Run(49);
    EXPECT_TRUE(m_owner.log.empty());
    Run(1);
    EXPECT_EQ(MultiLog{"connected"}, m_owner.Take());
    EXPECT_EQ("SIM-B", m_pm->GetDeviceInfo().GetSerialNumber().utf8_string());
    // The request is used up by the connection; -1 means that none is pending.
    EXPECT_EQ(-1, m_pm->GetRequested());

    // The list again: the connected one is the current row, and picking it is a cancel.
    m_pm->ShowDeviceList();
    EXPECT_EQ(2, m_list->m_shows);
    // Opening the list starts the full pool again, although an instrument is connected.
    EXPECT_EQ(CPortManagerMulti::kPoolSize, m_pm->GetProbeCount());
    Run(250);
    ASSERT_EQ(2u, m_list->m_rows.size());
    int currentRows = 0;
    for (const auto& row : m_list->m_rows)
        currentRows += row.m_current && row.m_deviceIndex == m_slots.at("SIM-B");
    // A row counts only if it is marked current and has B's index, so a mark on the wrong row
    // would give 0.
    EXPECT_EQ(1, currentRows);
    // While connected, the half second must not lead to an automatic choice of the other
    // instrument.
    Run(500);
    EXPECT_TRUE(m_owner.log.empty());
    m_list->Pick(m_slots.at("SIM-B"));
    Run(1000);
    // Not even a disconnect request: choosing the current instrument leaves the session untouched.
    EXPECT_TRUE(m_owner.log.empty());
    EXPECT_EQ("SIM-B", m_pm->GetDeviceInfo().GetSerialNumber().utf8_string());

    // The other one: it waits for the protocol manager's closed session.
    m_pm->ShowDeviceList();
    Run(250);
    m_list->Pick(m_slots.at("SIM-A"));
    EXPECT_EQ(MultiLog{"request disconnect"}, m_owner.Take());
    // Far more than the 50 ms of the first pick, to show that the switch waits for OnSessionClosed
    // and not for time.
    Run(1000);
    EXPECT_TRUE(m_owner.log.empty());
    m_pm->OnSessionClosed();
    Run(50);
    // The old instrument is reported gone before the new one is reported, so the owner never holds
    // two.
    EXPECT_EQ((MultiLog{"disconnected", "connected"}), m_owner.Take());
    EXPECT_EQ("SIM-A", m_pm->GetDeviceInfo().GetSerialNumber().utf8_string());
    Run(1000);
    EXPECT_TRUE(m_owner.log.empty());
}

TEST_F(CPortManagerMultiTest, SwitchedOffAndOnIsTakenBackWithoutTheList)
{
    Make();
    PlugAll({&m_a});
    Run(500);
    EXPECT_EQ(MultiLog{"connected"}, m_owner.Take());
    m_a.Unplug();
    Run(250);
    EXPECT_EQ(MultiLog{"disconnected"}, m_owner.Take());
    // Losing the instrument brings the whole pool back to look for it.
    EXPECT_EQ(CPortManagerMulti::kPoolSize, m_pm->GetProbeCount());
    m_a.Plug();
    // The rescan alone is enough here: a known instrument that returns is not held back for the
    // 500 ms of the first search.
    Run(250);
    EXPECT_EQ(MultiLog{"connected"}, m_owner.Take());
    EXPECT_EQ(0, m_list->m_shows);
    EXPECT_EQ("SIM-A", m_pm->GetDeviceInfo().GetSerialNumber().utf8_string());
    Run(1000);
    EXPECT_TRUE(m_owner.log.empty());
}

TEST_F(CPortManagerMultiTest, TraceInterfaceAloneOpensAnEmptyList)
{
    Make();
    PlugAll({&m_trace});
    // The trace interface gives no row, not even an incompatible one, yet it is enough to start
    // the half second that opens the list.
    EXPECT_TRUE(m_list->m_rows.empty());
    Run(499);
    EXPECT_EQ(0, m_list->m_shows);
    Run(1);
    EXPECT_EQ(1, m_list->m_shows);
    EXPECT_TRUE(m_list->m_rows.empty());
    EXPECT_TRUE(m_owner.log.empty());
    // Cancel without a connection stops probing.
    m_list->Cancel();
    // No time passes; this only lets queued work finish, after which no probe is left.
    Run(0);
    EXPECT_EQ(0u, m_pm->GetProbeCount());
}

TEST_F(CPortManagerMultiTest, FailedProbesBecomeGreyRowsWithTheirVerdict)
{
    Make();
    // The instrument swallows the protocol query (protocol 7), so it can be opened but the probe
    // gets no reply.
    m_a.Arm({SimInstrument::EFault::kDrop, 7, -1, 1, 0});
    PlugAll({&m_a});
    EXPECT_TRUE(m_list->m_rows.empty());
    // The reply time-out. Until then the probe has no verdict, and the list has no row for the
    // device.
    Run(60000);
    ASSERT_EQ(1u, m_list->m_rows.size());
    EXPECT_EQ("Simulated Instrument (v4.40) Error: Probe timeout", m_list->m_rows[0].m_label.utf8_string());
    EXPECT_FALSE(m_list->m_rows[0].m_compatible);
    // No compatible device: the list with the reasons, no connection.
    Run(500);
    EXPECT_EQ(1, m_list->m_shows);
    EXPECT_TRUE(m_owner.log.empty());
}

TEST_F(CPortManagerMultiTest, DeviceHeldElsewhereIsListedWithItsVerdictAlone)
{
    Make();
    m_devA->faults.inUse = true;
    PlugAll({&m_a});
    Run(500);
    ASSERT_EQ(1u, m_list->m_rows.size());
    // The label has no product name or version, unlike the one after a probe time-out, where the
    // device had been opened.
    EXPECT_EQ("Error: Device opened by another application", m_list->m_rows[0].m_label.utf8_string());
    EXPECT_FALSE(m_list->m_rows[0].m_compatible);
}

TEST_F(CPortManagerMultiTest, DropDeviceReportsAndForgetsTheInstrument)
{
    Make();
    // With nothing connected there is nothing to report, so the owner stays silent.
    m_pm->DropDevice();
    EXPECT_TRUE(m_owner.log.empty());
    PlugAll({&m_a});
    Run(500);
    m_owner.Take();
    m_pm->DropDevice();
    EXPECT_EQ(MultiLog{"disconnected"}, m_owner.Take());
    EXPECT_EQ(255, m_pm->GetDeviceInfo().GetDeviceIndex());
    // After a drop the probing stands still, so the refused instrument is not taken straight back;
    // ShowDeviceList starts it again.
    EXPECT_EQ(0u, m_pm->GetProbeCount());
    m_pm->ShowDeviceList();
    EXPECT_EQ(CPortManagerMulti::kPoolSize, m_pm->GetProbeCount());
    EXPECT_EQ(1, m_list->m_shows);
}

TEST_F(CPortManagerMultiTest, RefusalInsideTheReportDropsTheReportingProbe)
{
    Make();
    PlugAll({&m_a, &m_other});
    Run(500);
    EXPECT_EQ(MultiLog{"connected"}, m_owner.Take());
    m_a.Unplug();
    Run(250);
    EXPECT_EQ(MultiLog{"disconnected"}, m_owner.Take());
    // Taken back from inside a probe's report, and refused there.
    m_owner.rejectNext = true;
    m_a.Plug();
    // DropDevice and ShowDeviceList now run inside OnConnected, itself called from a probe's
    // report. The pool is taken down and rebuilt while that probe is still on the call stack, so
    // the probe must not be used up too early.
    Run(250);
    EXPECT_EQ((MultiLog{"connected", "disconnected"}), m_owner.Take());
    EXPECT_EQ(255, m_pm->GetDeviceInfo().GetDeviceIndex());
    EXPECT_EQ(1, m_list->m_shows);
    EXPECT_TRUE(m_list->IsListShown());
    EXPECT_EQ(CPortManagerMulti::kPoolSize, m_pm->GetProbeCount());
    // The refused instrument is still plugged in. With the list open, a further second must not
    // connect it without the user.
    Run(1000);
    EXPECT_TRUE(m_owner.log.empty());
    for (const auto& row : m_list->m_rows)
        EXPECT_FALSE(row.m_current);
}

TEST_F(CPortManagerMultiTest, QueryOfAnUnpluggedDeviceIsAbandoned)
{
    Make();
    // Leaves the query unanswered, so it is still pending when the instrument is unplugged.
    m_a.Arm({SimInstrument::EFault::kDrop, 7, -1, 1, 0});
    PlugAll({&m_a});
    m_a.Unplug();
    Run(250);
    // No late time-out for a device that is gone: no row, no list.
    Run(60000);
    // A query that outlived its device would add a time-out row here, and with it would open a
    // list about an instrument that is gone.
    EXPECT_TRUE(m_list->m_rows.empty());
    EXPECT_EQ(0, m_list->m_shows);
    EXPECT_TRUE(m_owner.log.empty());
}
