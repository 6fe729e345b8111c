// The encode page in a frame: its layout with the batch controls inert, a generation through
// the page with the real codec jobs, and the failure box through the program's prompt.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "codec/CodecVersionList.h"
#include "codec/EncodeOutputNames.h"
#include "kivo/app/ui/WxUserPrompt.h"
#include "kivo/thread/ThreadBase.h"
#include "project/ParamIds.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/Tabs.h"
#include "tests/src/tab/PageHarness.h"

namespace {

using namespace PageTest;

class CListener : public IEncode {
public:
    void OnEncodeStarted() override { m_calls += "started,"; }
    void OnEncodeFinished(bool failed, const Kivo::FileManager::CLocalFileRef&) override
    {
        m_calls += failed ? "failed" : "done";
        if (m_loop && m_loop->IsRunning())
            m_loop->Exit(0);
    }
    std::string m_calls;
    wxEventLoopBase* m_loop = nullptr;
};

TEST(EncodePage, LayoutWithTheBatchControlsInert)
{
    CPageHarness h("CTabEncode");
    auto* page = dynamic_cast<CTabEncode*>(h.Page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTabId(), kTabEncode);
    EXPECT_EQ(page->GetState(), 0);
    // Every control the page looks up comes from its layout, not a placeholder.
    EXPECT_EQ(page->GetLog(), page->FindWindow(wxXmlResource::GetXRCID("ID_ENCODE_LOG")));
    EXPECT_EQ(page->GetRecordPanel(), page->FindWindow(wxXmlResource::GetXRCID("ID_PANEL_RECORD")));
    EXPECT_EQ(page->GetCategoryPanel(), page->FindWindow(wxXmlResource::GetXRCID("ID_PANEL_CATEGORY")));
    ASSERT_NE(page->GetLog(), nullptr);
    EXPECT_FALSE(page->GetRecordPanel()->IsShown());
    EXPECT_FALSE(page->GetCategoryPanel()->IsShown());
    EXPECT_NE(dynamic_cast<CEntryList*>(page->FindWindow(wxXmlResource::GetXRCID("ID_LISTCTRL"))), nullptr);
    ASSERT_GE(h.AddStroke("Piano C4", 60), 0);
    h.Screenshot("page-encode");
}

TEST(EncodePage, GeneratesThroughThePage)
{
    CPageHarness h("CTabEncode");
    auto* page = dynamic_cast<CTabEncode*>(h.Page());
    ASSERT_NE(page, nullptr);
    ASSERT_GE(h.AddStroke("Piano C4", 60), 0);
    Progress::CProgress::Create();
    VaskTest::CScratchDir out;
    const Kivo::Codec::CodecVersion version = Codec::GetCodecVersion(Codec::GetCodecVersionList(), 3);
    const Codec::EncodeOutputNames names(version, wxString::FromUTF8((out / "Piano").string()));
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    CListener listener;
    listener.m_loop = loop.get();
    ASSERT_TRUE(page->Generate(version, names, false, &listener));
    // A second one while the first runs is refused.
    CListener second;
    EXPECT_FALSE(page->Generate(version, names, false, &second));
    if (listener.m_calls == "started,")
        loop->Run();
    Kivo::Thread::CThreadBase::WaitUntilAllLeft(10000);
    EXPECT_EQ(listener.m_calls, "started,done");
    EXPECT_EQ(second.m_calls, "");
    EXPECT_TRUE(wxFileName::FileExists(names.GetFileName()));
    EXPECT_EQ(h.Project().GetSystemParam(Project::kSystemVsmpSize).GetNumber(),
              double(wxFileName::GetSize(names.GetFileName()).GetValue()));
    EXPECT_EQ(page->GetState(), 0);
}

// The program's prompt shows the box modally; the test answers it.
TEST(EncodePage, UnableToOpenBoxThroughTheProgramsPrompt)
{
    CPageHarness h("CTabEncode");
    auto* page = dynamic_cast<CTabEncode*>(h.Page());
    ASSERT_NE(page, nullptr);
    ASSERT_GE(h.AddStroke("Piano C4", 60), 0);
    Progress::CProgress::Create();
    Kivo::CWxUserPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> guard(prompt);
    VaskTest::CScratchDir out;
    const Kivo::Codec::CodecVersion version = Codec::GetCodecVersion(Codec::GetCodecVersionList(), 3);
    const Codec::EncodeOutputNames names(version, wxString::FromUTF8((out / "missing" / "Piano").string()));
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    CListener listener;
    listener.m_loop = loop.get();
    // The media files are read on a job first: the output is opened, and the box shown,
    // once that job has answered.
    wxTEST_DIALOG(
        {
            if (page->Generate(version, names, false, &listener) && listener.m_calls == "started,")
                loop->Run();
        },
        wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the Generate Failed box"));
    EXPECT_EQ(listener.m_calls, "started,failed");
    EXPECT_EQ(page->GetState(), 0);
}

}  // namespace
