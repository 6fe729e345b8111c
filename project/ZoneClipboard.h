#pragma once
// The program's own clipboard for one keyboard zone, with copies of the media file entries
// its strokes use, so that the zone can be pasted into another project. One process-wide
// instance; GUI thread only.

#include <memory>
#include <vector>

#include "project/MediaFile.h"

namespace Project {

class CZone;

class IClipboardHandlerUI {
public:
    virtual ~IClipboardHandlerUI() = default;
    // The receiver asks HasZone.
    virtual void OnClipboardChanged() = 0;
};

class CZoneClipboard {
public:
    // Create makes an instance and installs it in the registry's slot (kivo/app/Services.h)
    // unless one is installed; Destroy removes the installed one and deletes it, so it is only
    // for what Create made. Tests install their own through a scoped guard instead.
    static void Create();
    static void Destroy();
    // The installed instance, or nullptr.
    static CZoneClipboard* Get();

    CZoneClipboard() = default;
    CZoneClipboard(const CZoneClipboard&) = delete;
    CZoneClipboard& operator=(const CZoneClipboard&) = delete;

    void SetUI(IClipboardHandlerUI* ui);
    bool HasZone() const { return m_zone != nullptr; }
    // Copies a zone of the current project with the media entries of its strokes.
    bool Copy(const CZone& zone);
    // Makes the media files of the copied strokes exist in the current project and points
    // the strokes at them; the zone stays owned by the clipboard. Null when empty.
    CZone* PrepareForPaste();

    const std::vector<CMediaFile>& GetMediaCopies() const { return m_media; }

private:
    const CMediaFile* FindCopy(int32_t mediaId) const;

    IClipboardHandlerUI* m_ui = nullptr;
    std::unique_ptr<CZone> m_zone;
    std::vector<CMediaFile> m_media;
};

}  // namespace Project
