// Opening documents: the installed opener gets the path; the program's opener hands it to
// xdg-open as one argument, whatever characters it holds.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "kivo/app/DocumentOpener.h"
#include "tests/support/RecordingDocumentOpener.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(DocumentOpener, InstalledOpenerReceivesThePathAndNoneOpensNothing)
{
    Kivo::OpenDocument(wxS("/tmp/nobody.html"));  // nothing installed: no effect, no crash
    VaskTest::CRecordingDocumentOpener recorder;
    {
        // The recorder is declared outside this block so that it outlives the guard. When the
        // guard ends the recorder is no longer installed, so the third path must not reach it and
        // the count stays at one.
        Kivo::TScopedService<Kivo::IDocumentOpener> guard(recorder);
        Kivo::OpenDocument(wxS("/tmp/Auto-Remove-Report.html"));
    }
    Kivo::OpenDocument(wxS("/tmp/after.html"));
    ASSERT_EQ(1u, recorder.m_paths.size());
    EXPECT_EQ(wxS("/tmp/Auto-Remove-Report.html"), recorder.m_paths[0]);
}

TEST(DocumentOpener, XdgOpenGetsThePathAsOneUnchangedArgument)
{
    VaskTest::CScratchDir dir;
    const std::filesystem::path log = dir / "args.log";
    const std::filesystem::path script = dir / "xdg-open";
    // The fake xdg-open writes each argument followed by a bar. One unsplit argument gives exactly
    // the path and a single bar; a split at a space would add more bars.
    VaskTest::WriteText(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"" + log.string() + "\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string saved = oldPath ? oldPath : "";
    // The scratch folder comes first so the fake is found before a real xdg-open. The old entries
    // stay behind it, so touch could still run if a shell ever expanded the second path.
    setenv("PATH", (dir.Path().string() + ":" + saved).c_str(), 1);

    const char* paths[] = {"-rf /tmp/my report \"final\" 'x'.html", "/tmp/$(touch pwned);.html", "/tmp/plain.html"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // Without this, a launch that writes nothing could be judged by the log of the round
        // before.
        std::filesystem::remove(log);
        const pid_t pid = Kivo::CXdgDocumentOpener::Launch(wxString::FromUTF8(path));
        ASSERT_GT(pid, 0);
        int status = 0;
        // The log is complete only once the child has ended, so it is waited for before reading.
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_EQ(std::string(path) + "|", VaskTest::ReadText(log));
    }
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// A desktop without xdg-open: nothing opens, and a box names the path and why.
TEST(DocumentOpener, AnOpenerThatCannotStartIsTold)
{
    VaskTest::CScratchDir dir;
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    // An empty folder as the whole PATH leaves no xdg-open to find.
    setenv("PATH", dir.Path().c_str(), 1);
    VaskTest::CScopedPrompt prompt;
    Kivo::CXdgDocumentOpener().OpenDocument(wxS("/tmp/Samples"));
    setenv("PATH", saved.c_str(), 1);
    // Read straight after the call, so a failed start has to be reported before OpenDocument
    // returns.
    ASSERT_EQ(1u, prompt.m_prompt.m_boxes.size());
    EXPECT_EQ(wxS("Open"), prompt.m_prompt.m_boxes[0].m_title);
    EXPECT_TRUE(prompt.m_prompt.m_boxes[0].m_text.StartsWith("/tmp/Samples cannot be opened"))
        << prompt.m_prompt.m_boxes[0].m_text;
}

}  // namespace
