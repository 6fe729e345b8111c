// The protocol manager's connection: accepting an instrument, synchronising with it,
// refusing it, closing the link and losing it.
#include "tests/support/ManagerTestUtil.h"

#include "kivo/port/PortUSB.h"
#include "kivo/protocolmanager/Notifyer.h"

using namespace PMTest;
using Kivo::ProtocolManager::CManager;

namespace {

// Both kinds of refusal, by protocol and by catalogue, are expected to end in this text. In the
// protocol case it follows reason lines that end in a newline of their own.
const std::string kVisit = "\n\nPlease visit www.vaskinstruments.com for the latest software updates.";

class ManagerConnect : public CManagerFixture {};

// The catalogue, with one model id whose identity it refuses with a code of its own.
class CRefusingFactory : public Kivo::Product::CProductFactory {
public:
    static constexpr int32_t kRefusedModel = 99;
    // Code 3 is returned without touching `out`, so the caller gets no product. Other models go
    // through the real catalogue, which lets one factory serve the ordinary refusals and the
    // accepted instrument in the same test.
    int Create(const Kivo::Product::SCaps& caps, Kivo::Product::CProductBase*& out) const override
    {
        return caps.m_modelId == kRefusedModel ? 3 : CProductFactory::Create(caps, out);
    }
};

}  // namespace

// Feeds the answers by hand, one at a time, so the state between two steps can be checked. The
// order is fixed: content change, content version, then two ready states, with each answer
// releasing the steps that were waiting for it.
TEST_F(ManagerConnect, SynchronisesStepByStep)
{
    Make();
    m_sim.Plug();
    Rescan();
    EXPECT_EQ((Log{"status 4 Connected to Simulated Instrument v4.36", "status 0 Synchronizing...", "busy"}),
              m_frame.Take());
    EXPECT_EQ(CManager::kSynchronising, m_pm->GetState());
    // The display steps ran on the instrument, then the partition list was asked for.
    const SimInstrument::SUIRecord ui = m_sim.GetUIRecord();
    EXPECT_EQ(1, ui.infos);
    EXPECT_EQ(1, ui.begins);
    EXPECT_EQ("Synchronizing...", S(ui.lastText));
    EXPECT_EQ(Log{"OnInstrumentConnected"}, Fm().m_calls);
    // At this point the notifier already exists while the instrument control does not, although
    // the instrument has been announced as connected.
    EXPECT_EQ(nullptr, m_pm->GetInstrCtrl());
    ASSERT_NE(nullptr, m_pm->GetNotifyer());

    m_pm->OnContentChanged();
    EXPECT_EQ(Log{"content"}, m_frame.Take());
    // Version 0 is a content layout the manager accepts;
    // RefusedContentVersionTearsTheConnectionDown passes 7 to get the opposite outcome.
    m_pm->OnContentVersion(0);
    Ready();
    // The call list is not cleared between the steps, so it still begins with the connection call.
    // The count of 4 checked further down relies on that too.
    EXPECT_EQ((Log{"OnInstrumentConnected", "QueryContentVersion", "EnableInvalidation", "RefreshPartitionStates"}),
              Fm().m_calls);
    // After the first ready state the MIDI extension is still off and the display still held. Both
    // change with the second one, which shows that they wait behind the partition refresh.
    EXPECT_FALSE(m_sim.IsUpstreamEnabled());
    EXPECT_EQ(0, m_sim.GetUIRecord().ends);
    Ready();
    // The MIDI extension was switched on and the display released; nothing else reached the file manager.
    EXPECT_TRUE(m_sim.IsUpstreamEnabled());
    EXPECT_EQ(1, m_sim.GetUIRecord().ends);
    EXPECT_EQ(4u, Fm().m_calls.size());
    EXPECT_EQ((Log{"synced 0", "idle 0"}), m_frame.Take());
    EXPECT_TRUE(m_pm->IsIdle());
    EXPECT_EQ(nullptr, m_pm->GetRunner());
}

// The OS number counts hundredths, so 436 is shown as v4.36. Build 9 is set for all three
// instruments, yet the text carries it for 451 alone. The file manager must take over the
// instrument's own FileTransfer version, for instance 7 rather than 10.
TEST_F(ManagerConnect, ConnectedTextAndFileTransferVersion)
{
    struct SCase {
        uint16_t os;
        int ft;
        const char* text;
        int clientVersion;
    } const cases[] = {
        {436, 10, "Connected to Simulated Instrument v4.36", 10},
        {451, 7, "Connected to Simulated Instrument v4.51 b9", 7},
        {450, 10, "Connected to Simulated Instrument v4.50", 10},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        SimInstrument::SIdentity id = Identity(c.os);
        id.build = 9;
        id.protocols = {{12, c.ft}, {6, 1}, {13, 0}};
        // The port name is built from the OS number, for example "sim:2-436", so the simulators of
        // the three cases do not share a name.
        SimInstrument::CSimInstrument& sim = AddSim(id, "sim:2-" + std::to_string(c.os));
        Make();
        sim.Plug();
        Rescan();
        // Stops the test before front() is called, since front() on an empty log is undefined
        // behaviour.
        ASSERT_FALSE(m_frame.log.empty());
        EXPECT_EQ(std::string("status 4 ") + c.text, m_frame.log.front());
        EXPECT_EQ(c.clientVersion, Fm().m_fileTransferVersion);
        m_frame.Take();
        // The manager goes before the instrument is unplugged. Otherwise it would report the
        // disconnection to the frame, and those lines would stand at the front of the next case's
        // log.
        m_pm.reset();
        sim.Unplug();
        Rescan();
    }
}

// An entry pairs a protocol number with a version: the texts show 12 as FileTransfer, 6 as UI and
// 13 as MIDIX. FileTransfer 11 is too new and 2 too old, while 10 and 7 are accepted in the test
// above. UI has to be 1 and MIDIX 0.
TEST_F(ManagerConnect, ProtocolRefusalsNameEveryProblem)
{
    struct SCase {
        std::vector<SimInstrument::SProtocolEntry> protocols;
        std::string reasons;
    } const cases[] = {
        {{{12, 11}, {6, 1}, {13, 0}},
         "FileTransfer protocol v10 (or minimum V3) is required, v11 was found.\n(Vask Sound Manager seems outdated)\n"},
        {{{12, 2}, {6, 1}, {13, 0}},
         "FileTransfer protocol v10 (or minimum V3) is required, v2 was found.\n(Vask instrument OS seems outdated)\n"},
        {{{12, 10}, {13, 1}}, "UI Protocol is not supportedMIDIX protocol v0 is required, v1 was found.\n"},
        {{{6, 2}, {13, 0}}, "FileTransfer protocol is not supported.\nUI protocol v1 is required, v2 was found.\n"},
        {{{12, 10}, {6, 1}}, "MIDIX protocol is not supported.\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.reasons);
        SimInstrument::SIdentity id = Identity();
        id.protocols = c.protocols;
        // `c` refers into the array, so subtracting the array's start gives the index of the case:
        // "sim:3-0" for the first, "sim:3-1" for the second.
        SimInstrument::CSimInstrument& sim = AddSim(id, "sim:3-" + std::to_string(&c - cases));
        Make();
        sim.Plug();
        Rescan();
        // The whole log is a single entry. The problems are gathered into one message in the order
        // FileTransfer, UI, MIDIX, instead of stopping at the first, and no "Connected to" status
        // comes before it.
        EXPECT_EQ(Log{"protocols The connected Simulated Instrument (v4.36) does not support required protocols:\n\n" +
                      c.reasons + kVisit},
                  m_frame.Take());
        // Nothing made by the checks that passed stays behind.
        EXPECT_EQ(nullptr, m_pm->GetFileManager());
        EXPECT_EQ(nullptr, m_pm->GetUIManager());
        EXPECT_EQ(nullptr, m_pm->GetMIDIX());
        EXPECT_EQ(nullptr, m_pm->GetRunner());
        m_pm.reset();
        sim.Unplug();
        Rescan();
    }
}

// The three refusals differ in their cause: model 4 is not in the catalogue, model 39 is known but
// runs OS 99, that is v0.99, and the refused model gets a code without a text of its own, which
// ends as "Unknown error".
TEST_F(ManagerConnect, CatalogueRefusalsAndTheNextDevice)
{
    struct SCase {
        int32_t model;
        uint16_t os;
        std::string text;
    } const cases[] = {
        {4, 436, "Connected product is not supported. Please check about box for supported products."},
        {39, 99,
         "The OS version of the connected Simulated Instrument is not supported.\n\nPlease check about box for "
         "supported OS versions."},
        {CRefusingFactory::kRefusedModel, 436, "Unable to connect product. Unknown error."},
    };
    CRefusingFactory refusing;
    // `refusing` is declared before the guard, so it is destroyed after it and outlives the time
    // in which it stands in as the service.
    Kivo::TScopedService<Kivo::Product::CProductFactory> guard{refusing};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        SimInstrument::SIdentity id = Identity(c.os);
        id.modelId = c.model;
        SimInstrument::CSimInstrument& refused = AddSim(id, "sim:4-" + std::to_string(c.model));
        Make();
        refused.Plug();
        Rescan();
        EXPECT_EQ(Log{"error Product Not Supported: " + c.text + kVisit}, m_frame.Take());
        // The catalogue is asked before a file manager is made, so a refused product must leave
        // this counter at 0.
        EXPECT_EQ(0, m_fmFactory.made);
        // The next instrument is taken.
        m_sim.Plug();
        Rescan();
        ASSERT_FALSE(m_frame.log.empty());
        EXPECT_EQ("status 4 Connected to Simulated Instrument v4.36", m_frame.log.front());
        m_frame.Take();
        m_pm.reset();
        m_sim.Unplug();
        refused.Unplug();
        Rescan();
        // The accepted instrument had a file manager made for it. Without this reset the check for
        // 0 would fail in the next case.
        m_fmFactory.made = 0;
    }
}

// The instrument stays plugged in, so here the manager gives up the link by itself. The box comes
// before the disconnection is reported, and no "synced" or "idle" line appears because the
// synchronisation did not finish.
TEST_F(ManagerConnect, RefusedContentVersionTearsTheConnectionDown)
{
    Make();
    m_sim.Plug();
    Rescan();
    m_frame.Take();
    m_pm->OnContentChanged();
    m_pm->OnContentVersion(7);
    EXPECT_EQ((Log{"content",
                   "box Vask Sound Manager Is Outdated: Your version of Vask Sound Manager cannot handle the content "
                   "layout of the connected Vask instrument.\n\nPlease upgrade Vask Sound Manager by visiting "
                   "www.vaskinstruments.com.",
                   "status 4 Not connected", "disconnected"}),
              m_frame.Take());
    EXPECT_TRUE(m_pm->IsIdle());
    EXPECT_EQ(nullptr, m_pm->GetRunner());
    EXPECT_EQ(nullptr, m_pm->GetFileManager());
    EXPECT_EQ(nullptr, m_pm->GetUIManager());
}

TEST_F(ManagerConnect, RefusedMidiExtensionGoesOnAndLateAnswersAreIgnored)
{
    Make();
    m_sim.Plug();
    Rescan();
    m_pm->OnContentChanged();
    m_pm->OnContentVersion(0);
    Ready();
    // Called directly because Ready() would carry the run to its end, as SynchronisesStepByStep
    // shows. The test needs the moment in which the switch has gone out but has no answer yet.
    m_pm->OnState(-2, 0, 0, "ready");  // the MIDI-extension switch is now sent, not yet answered
    m_frame.Take();
    m_pm->OnResult(1);
    // A refusal of the switch is worth a status line, not an error box, and it does not spoil the
    // run: the results further down are still "synced 0" and "idle 0".
    EXPECT_EQ(Log{"status 0 Failed to enable MIDIX"}, m_frame.Take());
    // The display end now waits; a late answer of the switch and a stray begin finish nothing.
    m_pm->OnResult(0);
    m_pm->OnBegin(0);
    // A runner that still exists proves that neither stray answer was taken for the end of the
    // display step. Settle() then brings the real answer, and the queue finishes.
    ASSERT_NE(nullptr, m_pm->GetRunner());
    Settle();
    EXPECT_EQ((Log{"synced 0", "idle 0"}), m_frame.Take());
}

// Losing the instrument halfway is reported as a plain disconnection. The waiting queue is dropped
// without an error box and without an "idle" line, and the file manager goes with it.
TEST_F(ManagerConnect, DisconnectionDuringSynchronisation)
{
    Make();
    m_sim.Plug();
    Rescan();
    m_frame.Take();
    m_sim.Unplug();
    Rescan();
    Log log = m_frame.Take();
    // The MIDI-extension client may pass on what the closing port tells it.
    std::erase(log, "event");
    EXPECT_EQ((Log{"status 4 Not connected", "disconnected"}), log);
    EXPECT_TRUE(m_pm->IsIdle());
    EXPECT_EQ(nullptr, m_pm->GetRunner());
    EXPECT_EQ(nullptr, m_pm->GetFileManager());
}

// CloseLink returns 0 when the link is closed or its closing has begun, and 2 when running work
// prevents it. The test goes through three situations: no instrument, busy synchronising, and idle
// with a connection.
TEST_F(ManagerConnect, ClosingTheLink)
{
    Make();
    // With nothing connected there is nothing to switch off, so "closed" is reported within the
    // call itself.
    EXPECT_EQ(0, m_pm->CloseLink());
    EXPECT_EQ(Log{"closed"}, m_frame.Take());

    m_sim.Plug();
    Rescan();
    m_frame.Take();
    // Busy synchronising.
    EXPECT_EQ(2, m_pm->CloseLink());
    EXPECT_EQ(Log{"box Operation In Progress: There is an operation in progress. Please cancel this before quitting."},
              m_frame.Take());
    EXPECT_EQ(CManager::kSynchronising, m_pm->GetState());
    // A close that goes on anyway is refused without a box nobody could act on.
    EXPECT_EQ(2, m_pm->CloseLink(false));
    EXPECT_EQ(Log{}, m_frame.Take());
    EXPECT_EQ(CManager::kSynchronising, m_pm->GetState());
    // The other way to ask for a disconnection is refused with the same code. The refused request
    // must not be remembered either, or the link might be released later, once the synchronisation
    // is over.
    EXPECT_EQ(2, m_pm->RequestDisconnect());
    EXPECT_FALSE(m_pm->IsReleaseRequested());
    m_frame.Take();

    m_pm->OnContentChanged();
    m_pm->OnContentVersion(0);
    Ready();
    Ready();
    m_frame.Take();
    Fm().m_calls.clear();
    // The 0 means that closing has begun, not that it is done. The state is kClosing, and "closed"
    // appears after the last ready state below, which answers the switching off of invalidation.
    EXPECT_EQ(0, m_pm->CloseLink());
    EXPECT_EQ(CManager::kClosing, m_pm->GetState());
    Settle();
    // The display was released and the MIDI extension switched off; invalidation off waits.
    EXPECT_FALSE(m_sim.IsUpstreamEnabled());
    EXPECT_EQ(Log{"DisableInvalidation"}, Fm().m_calls);
    EXPECT_EQ(Log{"busy"}, m_frame.Take());
    Ready();
    EXPECT_EQ(Log{"closed"}, m_frame.Take());
    EXPECT_TRUE(m_pm->IsIdle());
}
