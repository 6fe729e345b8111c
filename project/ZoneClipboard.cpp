// The zone clipboard.

#include "project/ZoneClipboard.h"

#include <algorithm>
#include <map>

#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/StrokeEdit.h"
#include "project/Zone.h"

namespace Project {

namespace {

std::unique_ptr<CZoneClipboard> g_clipboard;

}  // namespace

void CZoneClipboard::Create()
{
    if (!g_clipboard) {
        g_clipboard.reset(new CZoneClipboard());
    }
}

void CZoneClipboard::Destroy()
{
    g_clipboard.reset();
}

CZoneClipboard* CZoneClipboard::Get()
{
    return g_clipboard.get();
}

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
    const CProject* project = CProjectManager::Get() ? &CProjectManager::Get()->GetProject() : nullptr;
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

CZone* CZoneClipboard::PrepareForPaste()
{
    if (!m_zone) {
        return nullptr;
    }
    CProjectManager* manager = CProjectManager::Get();
    if (manager == nullptr) {
        return m_zone.get();
    }
    CProject& project = manager->GetProject();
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
            if (newId < 0) {
                continue;
            }
            copy.SetId(newId);
            rewritten[id] = newId;
        }
        CStrokeEdit edit(stroke);
        edit.SetParam(kStrokeFileID, CParamValue::Int(newId));
    }
    return m_zone.get();
}

}  // namespace Project
