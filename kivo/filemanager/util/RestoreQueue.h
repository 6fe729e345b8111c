#pragma once
// The local files of the last send, kept until their missing sounds are known, with the two
// flags that allow one restore offer per batch. Process-wide; GUI thread only.

#include <wx/string.h>

#include "kivo/filemanager/LocalFileCollection.h"

namespace Kivo::FileManager::Util {

class CRestoreQueue {
public:
    using Iterator = CLocalFileCollection::Iterator;

    // The queue installed in the registry's slot (kivo/app/Services.h); while none is, the
    // process's own, made on first use. A new queue is posted, not auto-restoring, empty.
    static CRestoreQueue& Get();

    CRestoreQueue() = default;
    CRestoreQueue(const CRestoreQueue&) = delete;
    CRestoreQueue& operator=(const CRestoreQueue&) = delete;

    // A new batch: both flags cleared, which allows one offer for it.
    void Set(const CLocalFileCollection& files);
    void Add(const wxString& path);
    Iterator Begin() const { return m_files.Begin(); }
    Iterator End() const { return m_files.End(); }
    uint32_t Size() const { return m_files.Size(); }
    // Removes the first file whose header name equals name (case-sensitive).
    void Remove(const wxString& name);

    bool IsPosted() const { return m_posted; }
    void SetPosted(bool posted) { m_posted = posted; }
    bool IsAutoRestore() const { return m_autoRestore; }
    void SetAutoRestore() { m_autoRestore = true; }
    void ClearAutoRestore() { m_autoRestore = false; }
    // Drops the files; both flags false (unlike a fresh queue).
    void Clear();

private:
    bool m_posted = true;
    bool m_autoRestore = false;
    CLocalFileCollection m_files;
};

}  // namespace Kivo::FileManager::Util
