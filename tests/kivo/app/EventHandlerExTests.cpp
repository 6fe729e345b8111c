#include <gtest/gtest.h>

#include <wx/app.h>

#include "kivo/app/EventHandlerEx.h"

namespace {
wxDEFINE_EVENT(EVT_TEST, wxThreadEvent);

class CRecorder : public wxEvtHandler {
public:
    CRecorder() { Bind(EVT_TEST, [this](wxThreadEvent& e) { ids.push_back(e.GetId()); }); }
    std::vector<int> ids;
};
}  // namespace

TEST(EventHandlerEx, EventsReachTheHeadWithTheSourceId)
{
    Kivo::CEventHandlerEx source(42);
    CRecorder sink;
    source.SetEventHandler(&sink);
    wxThreadEvent e(EVT_TEST, 7);
    EXPECT_TRUE(source.SendIdEvent(e));
    EXPECT_EQ(sink.ids, std::vector<int>{42});

    wxThreadEvent posted(EVT_TEST, 3);
    source.PostIdEvent(posted);
    EXPECT_EQ(sink.ids.size(), 1u);  // queued, not yet handled
    sink.ProcessPendingEvents();
    EXPECT_EQ(sink.ids, (std::vector<int>{42, 42}));
}

TEST(EventHandlerEx, SelfHeadProcessesOnce)
{
    Kivo::CEventHandlerEx source(5);
    int count = 0;
    source.Bind(EVT_TEST, [&](wxThreadEvent& e) {
        ++count;
        EXPECT_EQ(e.GetId(), 5);
    });
    wxThreadEvent e(EVT_TEST);
    EXPECT_TRUE(source.SendIdEvent(e));
    EXPECT_EQ(count, 1);
}

TEST(EventHandlerEx, PushPopRemove)
{
    Kivo::CEventHandlerEx source(1);
    CRecorder a, b, c, stranger;

    // Nothing pushed: pop returns the object itself and the head stays null.
    EXPECT_EQ(source.PopEventHandler(), &source);
    EXPECT_EQ(source.GetEventHandler(), &source);
    EXPECT_FALSE(source.RemoveEventHandler(&stranger));
    EXPECT_EQ(source.GetEventHandler(), &source);

    source.PushEventHandler(&a);
    source.PushEventHandler(&b);
    source.PushEventHandler(&c);
    EXPECT_EQ(source.GetEventHandler(), &c);
    EXPECT_EQ(c.GetNextHandler(), &b);
    EXPECT_EQ(a.GetNextHandler(), &source);
    EXPECT_EQ(source.GetPreviousHandler(), &a);

    // Middle removal relinks neighbours.
    EXPECT_TRUE(source.RemoveEventHandler(&b));
    EXPECT_EQ(c.GetNextHandler(), &a);
    EXPECT_EQ(a.GetPreviousHandler(), &c);
    EXPECT_EQ(b.GetNextHandler(), nullptr);
    EXPECT_EQ(b.GetPreviousHandler(), nullptr);

    // A sent event runs down the chain: c does not handle it with the id, a records too.
    wxThreadEvent e(EVT_TEST);
    source.SendIdEvent(e);
    EXPECT_EQ(c.ids, std::vector<int>{1});

    // Head removal makes the next one the head.
    EXPECT_TRUE(source.RemoveEventHandler(&c));
    EXPECT_EQ(source.GetEventHandler(), &a);
    EXPECT_EQ(source.PopEventHandler(), &a);
    EXPECT_EQ(source.GetEventHandler(), &source);
    EXPECT_EQ(source.GetPreviousHandler(), nullptr);
}
