// The command queue: order, failures, cancel, re-entry, closing and ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivo/protocolmanager/Queue.h"

using namespace Kivo::ProtocolManager;

namespace {

using Log = std::vector<std::string>;

// How a scripted entry behaves: "ok" finishes inside Execute, "wait" waits for the next
// Run, "fail" refuses to start, "reenter" calls Run and "close" calls Close from inside
// Execute, and then wait.
struct SEntryScript {
    std::string name;
    std::string how;
};

// Writes its name to the log when executed and "~name" when destroyed, so one list of strings
// shows the order of starts and deletions together, and a leaked or doubly deleted entry changes
// that list.
class CScriptedEntry : public CQueueEntry {
public:
    // Takes the address of the test's processor pointer, not the processor itself, because entries
    // are built and queued before the processor exists. The pointer is read inside Execute, by
    // which time it has been set.
    CScriptedEntry(SEntryScript script, Log& log, CQueueProcessor** processor)
        : m_script(std::move(script)), m_log(log), m_processor(processor)
    {
    }
    ~CScriptedEntry() override { m_log.push_back("~" + m_script.name); }
    int32_t Execute() override
    {
        // Logged before the nested Run or Close, so whatever those calls cause appears after the
        // entry's own name. In the close case this gives "A", "~B", "~A".
        m_log.push_back(m_script.name);
        if (m_script.how == "reenter")
            (*m_processor)->Run();
        if (m_script.how == "close")
            (*m_processor)->Close();
        if (m_script.how != "fail")
            return 0;
        // Each field gets its own prefix, so a mix-up of text, title and details on the way to
        // OnError would show in the log.
        m_text = "text " + m_script.name;
        m_title = "title " + m_script.name;
        m_details = "details " + m_script.name;
        return 1;
    }
    // True for "ok" alone. The other started entries stay current until a later Run, Close, Abort
    // or Resume, or the processor's destruction, removes them.
    bool IsDone() override { return m_script.how == "ok"; }

private:
    SEntryScript m_script;
    Log& m_log;
    CQueueProcessor** m_processor;
};

class COwner : public IQueueProcessor {
public:
    explicit COwner(Log& log) : m_log(log) {}
    // Logs first and deletes afterwards. With m_deleteOnFinish set, the processor is destroyed
    // from inside its own callback, so it must not touch its members once OnFinished returns.
    void OnFinished(int32_t result) override
    {
        m_log.push_back("finished " + std::to_string(result));
        if (m_deleteOnFinish) {
            delete *m_processor;
            *m_processor = nullptr;
        }
    }
    // Flattens an error into one line, for example "error 2 text A|title A|details A". The
    // expected logs place it before "~A", so the failed entry still exists while its error is
    // reported.
    void OnError(int32_t kind, const SQueueError& e) override
    {
        m_log.push_back("error " + std::to_string(kind) + " " + std::string(e.m_text.utf8_str()) + "|" +
                        std::string(e.m_title.utf8_str()) + "|" + std::string(e.m_details.utf8_str()));
    }
    bool m_deleteOnFinish = false;
    // Must be set before m_deleteOnFinish is used, since OnFinished dereferences it. It points at
    // the test's own variable, which lets the callback null it.
    CQueueProcessor** m_processor = nullptr;

private:
    Log& m_log;
};

struct SCase {
    const char* what;
    std::vector<SEntryScript> entries;
    // Owner actions: "run", "cancel", "error", "close", "abort", "resume", "append X"
    // (a waiting entry X through GetQueue).
    std::vector<std::string> actions;
    // What the log holds after the last action and before the test deletes the processor, so an
    // entry still waiting has no "~" line here.
    Log expected;
};

// The final result is 0 for a plain run, 1 after a cancel and 2 after any failure, and 2 wins when
// both happened. Close, Abort and Resume(true) end the run with no "finished" line at all.
const SCase kCases[] = {
    {"empty queue finishes with 0 at the first run", {}, {"run", "run"}, {"finished 0"}},
    {"two failures reported in order, then 2",
     {{"A", "fail"}, {"B", "ok"}, {"C", "fail"}},
     {"run"},
     {"A", "error 2 text A|title A|details A", "~A", "B", "~B", "C", "error 2 text C|title C|details C", "~C",
      "finished 2"}},
    {"cancel and error give 2",
     {{"A", "wait"}},
     {"run", "cancel", "error", "run"},
     {"A", "~A", "finished 2"}},
    {"cancel only gives 1 and every entry still runs",
     {{"A", "wait"}, {"B", "ok"}, {"C", "wait"}},
     {"run", "cancel", "run", "run"},
     {"A", "~A", "B", "~B", "C", "~C", "finished 1"}},
    {"a run inside Execute has no effect",
     {{"A", "reenter"}, {"B", "wait"}},
     {"run"},
     {"A"}},
    {"a close inside Execute keeps the running entry until it returns",
     {{"A", "close"}, {"B", "ok"}},
     {"run", "run"},
     {"A", "~B", "~A"}},
    {"a run while an entry waits finishes it and starts the next",
     {{"A", "wait"}, {"B", "wait"}},
     {"run", "run"},
     {"A", "~A", "B"}},
    {"nothing after close", {{"A", "wait"}, {"B", "ok"}}, {"run", "close", "run"}, {"A", "~A", "~B"}},
    {"nothing after abort", {{"A", "wait"}, {"B", "ok"}}, {"run", "abort", "run"}, {"A", "~A", "~B"}},
    {"nothing after the final report", {{"A", "ok"}}, {"run", "run", "run"}, {"A", "~A", "finished 0"}},
    {"resume with abort deletes the rest silently",
     {{"A", "wait"}, {"B", "ok"}, {"C", "ok"}},
     {"run", "resume", "run"},
     {"A", "~A", "~B", "~C"}},
    {"an appended entry runs after those already queued",
     {{"A", "wait"}, {"B", "wait"}},
     {"run", "append X", "run", "run", "run"},
     {"A", "~A", "B", "~B", "X", "~X", "finished 0"}},
};

// Appended entries get the same log and processor address as the scripted ones. An unknown action
// fails the test, so a typing error in the table cannot pass as a step that does nothing.
void Act(const std::string& action, CQueueProcessor& p, Log& log, CQueueProcessor** self)
{
    if (action == "run")
        p.Run();
    else if (action == "cancel")
        p.SetCancelled();
    else if (action == "error")
        p.SetError();
    else if (action == "close")
        p.Close();
    else if (action == "abort")
        p.Abort();
    else if (action == "resume")
        p.Resume(true);
    else if (action.rfind("append ", 0) == 0)
        p.GetQueue()->Push(new CScriptedEntry({action.substr(7), "wait"}, log, self));
    else
        FAIL() << action;
}

}  // namespace

TEST(Queue, EdgeCases)
{
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.what);
        Log log;
        COwner owner(log);
        CQueueProcessor* processor = nullptr;
        auto queue = std::make_unique<CQueue>();
        for (const SEntryScript& e : c.entries)
            queue->Push(new CScriptedEntry(e, log, &processor));
        processor = new CQueueProcessor(std::move(queue), &owner);
        for (const std::string& a : c.actions)
            Act(a, *processor, log, &processor);
        // Compared before the delete below, which would add "~" lines for entries still held.
        EXPECT_EQ(c.expected, log);
        delete processor;
    }
}

// The first Run starts A, which waits. The second deletes A, reports and deletes the failing B,
// and then finishes with 2, during which the owner destroys the processor that is still inside
// Run.
TEST(Queue, OwnerMayDeleteTheProcessorWhenItFinishes)
{
    Log log;
    COwner owner(log);
    CQueueProcessor* processor = nullptr;
    auto queue = std::make_unique<CQueue>();
    queue->Push(new CScriptedEntry({"A", "wait"}, log, &processor));
    queue->Push(new CScriptedEntry({"B", "fail"}, log, &processor));
    processor = new CQueueProcessor(std::move(queue), &owner);
    owner.m_processor = &processor;
    owner.m_deleteOnFinish = true;
    processor->Run();
    processor->Run();
    // Null shows that the owner's delete really took place, as the test never clears the pointer
    // itself.
    EXPECT_EQ(nullptr, processor);
    EXPECT_EQ((Log{"A", "~A", "B", "error 2 text B|title B|details B", "~B", "finished 2"}), log);
}

// A has started while B and C are still queued. Deletion follows queue order with the running
// entry first, and no "finished" line appears, so destruction is not reported to the owner.
TEST(Queue, DestroyingAnUnfinishedProcessorDeletesEveryEntryInOrder)
{
    Log log;
    COwner owner(log);
    CQueueProcessor* processor = nullptr;
    auto queue = std::make_unique<CQueue>();
    for (const char* n : {"A", "B", "C"})
        queue->Push(new CScriptedEntry({n, "wait"}, log, &processor));
    processor = new CQueueProcessor(std::move(queue), &owner);
    processor->Run();
    delete processor;
    EXPECT_EQ((Log{"A", "~A", "~B", "~C"}), log);
}
