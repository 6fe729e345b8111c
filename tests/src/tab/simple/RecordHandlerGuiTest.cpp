// The record handler: the requests it sends, the statuses it follows, the graph's recording
// display and the note focus kept aside while recording.
#include <vector>

#include <gtest/gtest.h>

#include "src/tab/SimpleCommands.h"
#include "src/tab/simple/RecordHandler.h"
#include "src/tab/simple/logic/GraphHandler.h"
#include "tests/src/tab/simple/logic/FakeWaveGraph.h"
#include "tests/src/tab/simple/logic/SimpleProject.h"

using TabSimple::CRecordHandler;

namespace {

// Stands for the main frame: keeps each request with the graph's display mode at the time.
class CRequestTarget : public wxEvtHandler {
public:
    explicit CRequestTarget(const SimpleTest::CFakeWaveGraph& graph) : m_graph(graph)
    {
        // The mode is read inside the handler, so each pair tells what the graph displayed when
        // the request arrived, not what it displayed once RequestState had returned.
        Bind(wxEVT_RECORD_COMMAND, [this](wxCommandEvent& e) { m_requests.push_back({e.GetId(), m_graph.m_recordMode}); });
    }
    std::vector<std::pair<int, int>> m_requests;  // {request id, graph display mode}

private:
    // A reference, so the graph must outlive this target; the fixture declares the page first for
    // that reason.
    const SimpleTest::CFakeWaveGraph& m_graph;
};

class CNotify : public TabSimple::IRecordHandlerNotify {
public:
    void OnRecordStateChanged() override { ++m_calls; }
    int m_calls = 0;
};

// The members are declared in the order they depend on each other: the graph handler needs the
// page, the target needs the page's graph, and the record handler takes pointers to the last
// three. It is therefore built last and destroyed first.
class RecordHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets a project
        // without its stroke.
        if (!VaskTest::HaveSox())
            GTEST_SKIP() << "sox is not installed";
        const int media = p.AddSine("rec", 0.5, 44100, 441.0);
        ASSERT_GE(media, 0);
        // 22050.0 is the length of the sine in frames, 0.5 × 44100.
        m_stroke = p.AddStroke(media, 64, 22050.0);
        p.Get().FocusNote(64, false);
    }

    SimpleTest::SSimpleProject p;
    SimpleTest::CFakeGraphPage page;
    TabSimple::CGraphHandler graph{page};
    CRequestTarget target{page.m_graph};
    CNotify notify;
    CRecordHandler handler{&notify, &graph, &target};
    int m_stroke = -1;
};

TEST_F(RecordHandler, RequestsFollowTheWantedState)
{
    // Nothing for the state it is in.
    handler.RequestState(0);
    EXPECT_TRUE(target.m_requests.empty());
    struct {
        int wanted;
        int request;
    } cases[] = {{1, 0}, {2, 1}};
    for (const auto& c : cases) {
        target.m_requests.clear();
        handler.RequestState(c.wanted);
        ASSERT_EQ(target.m_requests.size(), 1u);
        EXPECT_EQ(target.m_requests[0].first, c.request);
        // The state changes only with the status.
        EXPECT_EQ(handler.GetState(), 0);
    }
    // Requests alone notify nobody; the count moves only with statuses.
    EXPECT_EQ(notify.m_calls, 0);
}

TEST_F(RecordHandler, StoppingShowsTheStoppingDisplayUntilTheStatus)
{
    handler.OnRecordStatus(1, -20);
    EXPECT_EQ(page.m_graph.m_recordMode, 2);
    EXPECT_EQ(page.m_graph.m_recordValue, -20);
    handler.OnRecordStatus(2, 0);
    EXPECT_EQ(page.m_graph.m_recordMode, 3);
    EXPECT_TRUE(handler.IsActive());
    // State 2 is already reached, so asking for it again sends nothing.
    handler.RequestState(2);
    EXPECT_TRUE(target.m_requests.empty());

    handler.RequestState(0);
    ASSERT_EQ(target.m_requests.size(), 1u);
    EXPECT_EQ(target.m_requests[0], (std::pair<int, int>{2, 1}));  // stop, sent while showing "stopping"
    EXPECT_EQ(handler.GetState(), 2);
    handler.OnRecordStatus(0, 0);
    EXPECT_EQ(page.m_graph.m_recordMode, 0);
    EXPECT_EQ(handler.GetState(), 0);
    EXPECT_FALSE(handler.IsActive());
    // One notification for each of the statuses 1, 2 and 0; the two requests between them added
    // none.
    EXPECT_EQ(notify.m_calls, 3);

    // Stopping from armed sends the stop without the stopping display.
    handler.OnRecordStatus(1, 0);
    // The stop sent earlier is still in the list and would spoil the comparison below.
    target.m_requests.clear();
    handler.RequestState(0);
    EXPECT_EQ(target.m_requests, (std::vector<std::pair<int, int>>{{2, 2}}));
}

TEST_F(RecordHandler, NoteFocusComesBackOnlyForValue1)
{
    for (int value : {1, 0, 2}) {
        SCOPED_TRACE(value);
        // Focused anew on each pass, because the pass with value 0 ends without a focus.
        p.Get().FocusNote(64, false);
        ASSERT_TRUE(p.Get().IsFocusValid());
        handler.OnRecordStatus(1, 0);
        EXPECT_EQ(handler.GetSavedNote(), 64);
        EXPECT_FALSE(p.Get().IsFocusValid());
        handler.OnRecordStatus(2, 0);
        handler.OnRecordStatus(0, value);
        EXPECT_EQ(p.Get().IsFocusValid(), value == 1);
        if (value == 1) {
            EXPECT_EQ(p.Get().GetFocusNoteKey(), 64);
        }
    }
}

TEST_F(RecordHandler, ArmingWithoutFocusKeepsTheSavedNote)
{
    handler.OnRecordStatus(1, 0);
    // Value 0 leaves the focus dropped, so the next arming finds none and must not overwrite the
    // saved 64.
    handler.OnRecordStatus(0, 0);
    ASSERT_FALSE(p.Get().IsFocusValid());
    handler.OnRecordStatus(1, 0);
    EXPECT_EQ(handler.GetSavedNote(), 64);
    handler.OnRecordStatus(0, 1);
    EXPECT_EQ(p.Get().GetFocusNoteKey(), 64);
}

}  // namespace
