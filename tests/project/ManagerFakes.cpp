/*
 * Gives project manager tests a real CProjectManager surrounded by scripted services and scratch
 * folders. The fixture hands its prompt, settings, progress and shell to the manager as pointers,
 * and Flush runs the pending application events that carry notifications to the view. The view
 * records each change and passes it on to the undo manager. Further helpers fill projects with
 * strokes whose markers are in order and write project and WAV files to disk.
 */
#include "ManagerFakes.h"

#include <wx/app.h>
#include <wx/filefn.h>

#include "project/ProjectFile.h"
#include "project/UndoManager.h"

namespace ProjectTest {

// An empty m_temp must match nothing; without that check the prefix would be a bare slash and fit
// every absolute path. The slash added to the prefix keeps a sibling such as /x/temp2/a from
// counting as inside /x/temp.
bool CFakeShell::IsInTempFolder(const wxString& path) const
{
    return !m_temp.empty() && (path == m_temp || path.StartsWith(m_temp + "/"));
}

void CMainView::OnSync(CProject& project, const CSyncInfo& info)
{
    // Recorded before it is forwarded, so the list keeps the order of arrival even if the undo
    // manager causes further notifications.
    m_infos.push_back(info);
    if (CUndoManager* undo = CUndoManager::Get()) {
        undo->OnProjectSync(project, info);
    }
}

// m_cwd is built from m_scratch, so the scratch folder has to stay declared before it in the
// class. The services are members declared before m_manager, which keeps the pointers valid for
// the manager's whole life.
CManagerFixture::CManagerFixture() : m_cwd(m_scratch.Path())
{
    m_shell.m_temp = Path("temp");
    wxMkdir(m_shell.m_temp);
    m_settings.m_workingDir = Path("work") + "/";
    wxMkdir(Path("work"));
    SManagerServices services;
    services.m_prompt = &m_prompt;
    services.m_settings = &m_settings;
    services.m_progress = &m_progress;
    services.m_shell = &m_shell;
    m_manager = std::make_unique<CProjectManager>(&m_view, services);
    // Delivers what construction has posted, so that it does not arrive in the middle of a test.
    Flush();
}

CManagerFixture::~CManagerFixture()
{
    // The manager goes first and the queue is emptied after it, while the view and the fakes that
    // late events may reach still exist.
    m_manager.reset();
    Flush();
}

void CManagerFixture::Flush()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance()) {
        app->ProcessPendingEvents();
    }
}

void CManagerFixture::SetInstrumentName(const wxString& name)
{
    Project().SetInstrumentParamValue(kInstName, CParamValue::Text(name));
}

// The loop runs from 2000 to 2000 + 500 = 2500 and so ends before the stop at 3000, which in turn
// lies before the end at 4000.
void SetSaneMarkers(CStroke& stroke)
{
    const std::pair<int, double> markers[] = {{kStrokeBegin, 0},        {kStrokeStart, 100},
                                              {kStrokeStartSecondary, 1000}, {kStrokeLoopStart, 2000},
                                              {kStrokeLoopLengthLong, 500},  {kStrokeStop, 3000},
                                              {kStrokeEnd, 4000}};
    for (const auto& [id, value] : markers) {
        stroke.SetParamRaw(id, CParamValue::Real(value));
    }
}

// Returns the id of the media file, not of the stroke. A negative id from AddMediaFile is read as
// the path being listed already, and the existing entry is used, so the same path can serve
// several keys.
int CManagerFixture::AddSample(const wxString& path, int key)
{
    CProject& project = Project();
    int id = project.AddMediaFile(CMediaFile(path, 44100));
    if (id < 0) {
        id = project.FindMediaFile(path)->GetId();
    }
    CStroke stroke;
    stroke.SetParam(kStrokeFileID, CParamValue::Int(id));
    stroke.SetParam(kStrokeIsEnabled, CParamValue::Flag(true));
    SetSaneMarkers(stroke);
    project.AddStrokeAndUpdate(key, stroke, true);
    return id;
}

void CManagerFixture::WriteProject(const wxString& path, CProject& project)
{
    const wxString old = wxGetCwd();
    // Media paths are written relative to the project's folder, so that folder is made current for
    // the write.
    wxSetWorkingDirectory(wxFileName(path).GetPath());
    ASSERT_EQ(WriteProjectFile(path, project), 0);
    wxSetWorkingDirectory(old);
}

void CManagerFixture::MakeProjectFile(const wxString& path, const std::vector<wxString>& media, int firstKey)
{
    CProject project;
    int key = firstKey;
    for (const wxString& file : media) {
        const int id = project.AddMediaFile(CMediaFile(file, 44100));
        CStroke stroke;
        stroke.SetParam(kStrokeFileID, CParamValue::Int(id));
        stroke.SetParam(kStrokeIsEnabled, CParamValue::Flag(true));
        SetSaneMarkers(stroke);
        project.AddStrokeAndUpdate(key, stroke, true);
        // Zones go down two keys at a time: three files from key 60 land on 60, 58 and 56.
        key -= 2;
    }
    WriteProject(path, project);
    // Flushed while the local project still exists, so events posted about it are delivered before
    // it is destroyed.
    Flush();
}

std::vector<wxString> CManagerFixture::MessageTexts() const
{
    std::vector<wxString> texts;
    for (const CScriptedPrompt::SBox& call : m_prompt.m_boxes) {
        texts.push_back(call.m_text);
    }
    return texts;
}

void WriteWav(const wxString& path, int rate, int frames, int seed)
{
    std::vector<unsigned char> b;
    // WAV numbers are little-endian, so both helpers append the lowest byte first, whatever the
    // machine's own byte order.
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&b](uint16_t v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    const uint32_t data = static_cast<uint32_t>(frames) * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36. With 100 frames, data is 200 and this field 236.
    u32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data);
    // The cast wraps the ramp at 65536, and a different seed gives files of equal length but
    // different content.
    for (int i = 0; i < frames; ++i) u16(static_cast<uint16_t>(i * 7 + seed));
    VaskTest::WriteBytes(std::filesystem::path(path.utf8_string()), b);
}

}  // namespace ProjectTest
