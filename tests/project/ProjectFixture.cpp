/*
 * Builds small projects for the tests and collects the notifications they produce. Builder methods
 * edit the project, which posts notifications; a flush runs the application's pending events, and
 * the attached recorder then stores what arrives. Checks on recorded notifications therefore have
 * to flush first, either directly or through Last.
 */
#include "ProjectFixture.h"

#include <wx/app.h>

#include "project/MediaFile.h"

namespace ProjectTest {

int Count(const CSyncInfo& info, int op, int kind)
{
    int n = 0;
    for (const CSyncItem& item : info.GetItems())
        if (item.m_op == op && item.m_kind == kind)
            ++n;
    return n;
}

int CountKind(const CSyncInfo& info, int kind)
{
    int n = 0;
    for (const CSyncItem& item : info.GetItems())
        if (item.m_kind == kind)
            ++n;
    return n;
}

CProjectFixture::CProjectFixture() : m_project(std::make_unique<CProject>(wxString("Test")))
{
    m_project->AddView(&m_view);
}

CProjectFixture::~CProjectFixture()
{
    // m_view is declared after m_project and so is destroyed first; detaching here keeps the
    // project from holding a dead view.
    m_project->RemoveView(&m_view);
}

void CProjectFixture::Flush()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}

void CProjectFixture::Reset()
{
    // Flushing before the clear matters: a notification still pending would otherwise arrive later
    // and be counted with the next step.
    Flush();
    m_view.m_infos.clear();
}

const CSyncInfo& CProjectFixture::Last()
{
    Flush();
    static const CSyncInfo empty;
    // EXPECT does not stop the test, so an empty recorder still needs the static fallback below.
    // The returned reference points into m_infos and lasts only until that vector changes.
    EXPECT_FALSE(m_view.m_infos.empty());
    return m_view.m_infos.empty() ? empty : m_view.m_infos.back();
}

int CProjectFixture::AddMedia()
{
    CMediaFile media(wxString::Format("/nonexistent/media_%d.wav", m_nextPath++), 48000);
    return m_project->AddMediaFile(media);
}

int CProjectFixture::AddStrokeAt(int key, int mediaId, bool enabled, int strength)
{
    CStroke stroke;
    stroke.SetParam(kStrokeFileID, CParamValue::Int(mediaId));
    stroke.SetParam(kStrokeIsEnabled, CParamValue::Flag(enabled));
    stroke.SetParam(kStrokeStrength, CParamValue::Int(strength));
    return m_project->AddStrokeAndUpdate(key, stroke, true);
}

void CProjectFixture::AddZones(const std::vector<int>& roots, int mediaId)
{
    for (int root : roots)
        AddStrokeAt(root, mediaId);
}

void CProjectFixture::SetRangeRaw(int root, int bottom, int top, bool enabled)
{
    CZone& zone = ZoneAt(root);
    zone.SetParam(kZoneIsEnabled, CParamValue::Flag(enabled));
    zone.SetParam(kZoneBtmNote, CParamValue::Int(bottom));
    zone.SetParam(kZoneTopNote, CParamValue::Int(top));
}

CZone& CProjectFixture::ZoneAt(int root)
{
    CZone* zone = m_project->GetZoneByRootKey(root);
    if (!zone)
        ADD_FAILURE() << "no zone at " << root;
    return *zone;
}

void CKeyRangeFixture::SetUpZones(const std::vector<int>& roots)
{
    m_media = AddMedia();
    AddZones(roots, m_media);
    Reset();
}

void CKeyRangeFixture::SetRangesRaw(std::initializer_list<std::array<int, 3>> ranges)
{
    // Order is root, bottom, top: {60, 55, 64} gives the zone rooted at 60 the range 55 to 64.
    for (const auto& [root, bottom, top] : ranges) {
        SetRangeRaw(root, bottom, top);
    }
}

}  // namespace ProjectTest
