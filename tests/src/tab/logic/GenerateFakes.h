/*
 * Test doubles that turn calls into text or stored values, so a test can compare whole sequences
 * as strings. CRecord gets its input by two roads, direct calls as panel and shell and
 * EVT_APP_STATE events, and puts both in one log so that their order shows. CFakeJobs runs a
 * conversion to its end inside Convert, while StartEncode just keeps the pointers it is given. The
 * encoding then stays open until the test calls Finish or something calls CancelEncode. What a
 * fake answers is set through its public fields, before the call that reads them.
 */
#pragma once
// Fakes around the generation engine: scripted codec jobs, instrument actions, a listener
// and a recording of everything the global progress object and the shell were told.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>

#include "codec/EncodeInput.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFile.h"
#include "project/ManagerServices.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/logic/EncodeListener.h"
#include "src/tab/logic/GenerateEngine.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestSupport.h"

namespace TabLogicTest {

// Everything shown, in order, as one log of lines: "text:...", "state:S:TEXT:P",
// "gauge:P", "cursor:busy|idle", "cancel:on|off".
class CRecord : public Progress::IProgressPanel, public wxEvtHandler, public Project::CNullAppShell {
public:
    // Binding alone brings no events: the record must also be made the listener of the progress
    // object before states reach the log.
    CRecord() { Bind(EVT_APP_STATE, &CRecord::OnState, this); }
    void EnableCancel(bool enable) override
    {
        // Switching the button on or off drops an earlier request, so a cancel must be asked for
        // after this call to be seen through IsCancelled.
        m_cancelled = false;
        Add(std::string("cancel:") + (enable ? "on" : "off"));
    }
    void SetText(const wxString& text) override { Add("text:" + text.utf8_string()); }
    void SetConnectedText(const wxString&) override {}
    void SetGauge(int percent) override { Add("gauge:" + std::to_string(percent)); }
    void SetYield(bool yield) override { m_yield = yield; }
    bool IsYield() const override { return m_yield; }
    void RequestCancel() override { m_cancelled = true; }
    bool IsCancelled() const override { return m_cancelled; }
    void SetMouseCapture(bool) override {}
    void ShowPanel(bool) override {}
    void SetCursorIdle(bool idle) override
    {
        Project::CNullAppShell::SetCursorIdle(idle);
        Add(std::string("cursor:") + (idle ? "idle" : "busy"));
    }

    // The lines that start with prefix, joined by " | ", prefix removed.
    std::string Only(const std::string& prefix) const
    {
        // With the lines "text:A", "gauge:5", "text:B" the prefix "text:" gives "A | B". No match
        // gives an empty string, the same as one matching line with nothing after the prefix.
        std::string out;
        for (const std::string& line : m_lines) {
            // A search allowed to match at position 0 alone, so a prefix that occurs later in a
            // line does not count.
            if (line.rfind(prefix, 0) == 0)
                out += (out.empty() ? "" : " | ") + line.substr(prefix.size());
        }
        return out;
    }
    // Empties the log but leaves m_cancelled and m_yield as they are.
    void Clear() { m_lines.clear(); }

    std::vector<std::string> m_lines;
    bool m_cancelled = false;
    bool m_yield = false;

private:
    void Add(const std::string& line) { m_lines.push_back(line); }
    void OnState(CEventAppState& event)
    {
        // An event without text leaves its field empty, so state 0 with percentage -1 is logged as
        // "state:0::-1".
        Add("state:" + std::to_string(event.GetState()) + ":" + (event.HasText() ? event.GetText().utf8_string() : "") +
            ":" + std::to_string(event.GetPercent()));
    }
};

class CFakeJobs : public TabLogic::IGenerateJobs {
public:
    enum EConvert { kConvertOk, kConvertCancelled, kConvertThrows };

    int32_t Convert(const Kivo::Codec::CodecVersion&, const Project::CProject&, const Codec::EncodeOutputNames&,
                    Kivo::Codec::Util::IProgress* progress) override
    {
        m_calls.push_back("Convert");
        // The hook runs while the conversion is under way and before any percentage, so a test can
        // call CancelConvert from it and get the result 1.
        if (m_duringConvert)
            m_duringConvert();
        for (uint32_t p : m_convertPercents)
            progress->OnPercent(p);
        // Throwing comes before the cancel test, so a scripted failure wins over a cancel request.
        if (m_convert == kConvertThrows)
            throw Codec::CConvertError("stroke does not render");
        // The request flag is not reset here: after one CancelConvert later conversions on the
        // same object also answer 1.
        return m_convert == kConvertCancelled || m_convertCancelRequested ? 1 : 0;
    }
    void CancelConvert() override
    {
        m_calls.push_back("CancelConvert");
        m_convertCancelRequested = true;
    }
    int32_t StartEncode(const Kivo::Codec::CodecVersion&, const wxString& outputPath,
                        Kivo::Codec::Util::IProgress* progress, Kivo::Codec::Util::INotifyEncode* notify) override
    {
        // The call is logged and the pointers are kept even when m_startResult reports a failed
        // start. Both pointers are borrowed and must live until Finish.
        m_calls.push_back("StartEncode");
        m_path = outputPath;
        m_progress = progress;
        m_notify = notify;
        return m_startResult;
    }
    void CancelEncode() override
    {
        m_calls.push_back("CancelEncode");
        // The listener is told before CancelEncode returns. The result is not 0, so no file is
        // written.
        Finish(7);
    }
    void ReleaseInput() override { m_calls.push_back("ReleaseInput"); }

    // The encoder's report; on success the file is written first, as the encoder renames
    // its temporary file over the target.
    void Finish(int32_t result)
    {
        if (result == 0)
            VaskTest::WriteText(m_path.utf8_string(), m_content);
        // The pointer is cleared before the call: a second Finish notifies nobody, and a
        // StartEncode made from inside the notification keeps its new pointer.
        Kivo::Codec::Util::INotifyEncode* notify = m_notify;
        m_notify = nullptr;
        if (notify)
            notify->OnEncodeFinished(result);
    }
    std::string Calls() const
    {
        std::string out;
        for (const std::string& c : m_calls)
            out += (out.empty() ? "" : ",") + c;
        return out;
    }

    EConvert m_convert = kConvertOk;
    std::vector<uint32_t> m_convertPercents;
    std::function<void()> m_duringConvert;
    bool m_convertCancelRequested = false;
    int32_t m_startResult = 0;
    std::string m_content = "generated sample file";
    wxString m_path;
    Kivo::Codec::Util::IProgress* m_progress = nullptr;
    Kivo::Codec::Util::INotifyEncode* m_notify = nullptr;
    std::vector<std::string> m_calls;
};

class CFakeActions : public TabLogic::IInstrumentActions {
public:
    bool IsInstrumentAvailable() override { return m_available; }
    int TransferDownload(const wxString& path) override
    {
        // The path is noted whatever m_result says, so failed transfers are listed too.
        m_downloads.push_back(path);
        return m_result;
    }
    bool m_available = false;
    int m_result = 0;
    std::vector<wxString> m_downloads;
};

class CListener : public IEncode {
public:
    void OnEncodeStarted() override { m_calls += m_calls.empty() ? "started" : ",started"; }
    void OnEncodeFinished(bool failed, const Kivo::FileManager::CLocalFileRef& file) override
    {
        // A null reference and a file without a path are both logged as "empty", and neither
        // overwrites m_path.
        const bool empty = !file || file->GetFullPath().empty();
        m_calls += std::string(m_calls.empty() ? "" : ",") + "finished(" + (failed ? "1" : "0") + "," +
                   (empty ? "empty" : "file") + ")";
        if (!empty)
            m_path = file->GetFullPath();
    }
    std::string m_calls;
    wxString m_path;
};

}  // namespace TabLogicTest
