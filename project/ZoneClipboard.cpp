// The zone clipboard.

#include "project/ZoneClipboard.h"

#include <algorithm>
#include <map>

#include "kivo/app/Services.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "project/StrokeEdit.h"
#include "project/Zone.h"

namespace Project {

void CZoneClipboard::Create()
{
    if (Kivo::TService<CZoneClipboard>::Get() == nullptr) {
        Kivo::TService<CZoneClipboard>::Install(new CZoneClipboard());
    }
}

void CZoneClipboard::Destroy()
{
    delete Kivo::TService<CZoneClipboard>::Install(nullptr);
}

CZoneClipboard* CZoneClipboard::Get()
{
    return Kivo::TService<CZoneClipboard>::Get();
}

// The receiver is not owned and is told at once, so it can pick up a zone copied before it was
// set. Pass null before it goes away.
void CZoneClipboard::SetUI(IClipboardHandlerUI* ui)
{
    m_ui = ui;
    if (m_ui != nullptr) {
        m_ui->OnClipboardChanged();
    }
}

const CMediaFile* CZoneClipboard::FindCopy(int32_t mediaId) const
{
    for (const CMediaFile& media : m_media) {
        if (media.GetId() == mediaId) {
            return &media;
        }
    }
    return nullptr;
}

bool CZoneClipboard::Copy(const CZone& zone)
{
    m_zone.reset();
    m_media.clear();
    m_zone = std::make_unique<CZone>(zone);
    const CProject* project = GetCurrentProject();
    // Without a current project only the zone is copied. A file used by several strokes is kept
    // once, and an id the project does not know gets no entry, so its strokes later pass through
    // PrepareForPaste unchanged.
    for (auto it = m_zone->StrokeBegin(); project != nullptr && it != m_zone->StrokeEnd(); ++it) {
        const int32_t fileId = (*it)->GetInt(kStrokeFileID);
        if (FindCopy(fileId) == nullptr) {
            if (const CMediaFile* media = project->GetMediaFile(fileId)) {
                m_media.push_back(*media);
            }
        }
    }
    if (m_ui != nullptr) {
        m_ui->OnClipboardChanged();
    }
    return true;
}

// Works on the clipboard's own zone and entries: a new file id is written to both, so they still
// match when the zone is pasted again, into this project or another.
CZone* CZoneClipboard::PrepareForPaste()
{
    if (!m_zone) {
        return nullptr;
    }
    CProject* current = GetCurrentProject();
    if (current == nullptr) {
        return m_zone.get();
    }
    CProject& project = *current;
    // Entries are found by the ids they had when this run began: a new id given to one
    // entry may equal the old id of another. Strokes that shared an old id follow the first.
    std::vector<int32_t> originalIds;
    for (const CMediaFile& media : m_media) {
        originalIds.push_back(media.GetId());
    }
    std::map<int32_t, int32_t> rewritten;
    for (auto it = m_zone->StrokeBegin(); it != m_zone->StrokeEnd(); ++it) {
        CStroke& stroke = **it;
        const int32_t id = stroke.GetInt(kStrokeFileID);
        int32_t newId = -1;
        if (auto done = rewritten.find(id); done != rewritten.end()) {
            newId = done->second;
        } else {
            const auto found = std::find(originalIds.begin(), originalIds.end(), id);
            if (found == originalIds.end()) {
                continue;  // no entry: the stroke stays as copied
            }
            CMediaFile& copy = m_media[static_cast<size_t>(found - originalIds.begin())];
            const CMediaFile* present = project.GetMediaFile(id);
            // The id alone proves nothing, as another project may use it for a different file; id
            // and full name together mean the stroke is right already.
            if (present != nullptr && present->GetFullName() == copy.GetFullName()) {
                continue;
            }
            newId = project.AddMediaFile(copy);
            if (newId < 0) {
                // The project holds the same audio file under another id: use that one.
                if (const CMediaFile* same = project.FindMediaFile(copy.GetFullName())) {
                    newId = same->GetId();
                }
            }
            // Nothing is entered in the map, so a later stroke with the same old id tries again;
            // this one keeps its id.
            if (newId < 0) {
                continue;
            }
            copy.SetId(newId);
            // Keyed by the old id. If the entry with id 3 becomes 7 while another entry began as
            // 7, a stroke asking for 7 still finds the other one through originalIds.
            rewritten[id] = newId;
        }
        CStrokeEdit edit(stroke);
        edit.SetParam(kStrokeFileID, CParamValue::Int(newId));
    }
    return m_zone.get();
}

}  // namespace Project
