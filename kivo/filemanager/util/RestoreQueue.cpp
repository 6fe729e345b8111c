/*
 * Holds one batch of local files with its posted and auto-restore flags; Get hands out the
 * installed queue or a local fallback, and Set resets both flags through Clear before taking the
 * files.
 */
#include "kivo/filemanager/util/RestoreQueue.h"

#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filestream/MetaData.h"

namespace Kivo::FileManager::Util {

CRestoreQueue& CRestoreQueue::Get()
{
    static CRestoreQueue standIn;
    return Kivo::TService<CRestoreQueue>::GetOr(standIn);
}

void CRestoreQueue::Set(const CLocalFileCollection& files)
{
    Clear();
    m_files = files;
}

void CRestoreQueue::Add(const wxString& path)
{
    m_files.Add(path);
}

void CRestoreQueue::Remove(const wxString& name)
{
    for (Iterator it = m_files.Begin(); it != m_files.End(); ++it) {
        const CLocalFileRef file = *it;
        const Kivo::FileStream::CMetaData* meta = file->GetMetaData();
        if (meta && meta->GetName() == name) {
            // Returning at once keeps the loop from using an iterator that Erase may have
            // invalidated.
            m_files.Erase(it);
            return;
        }
    }
}

void CRestoreQueue::Clear()
{
    m_files.Clear();
    m_posted = false;
    m_autoRestore = false;
}

}  // namespace Kivo::FileManager::Util
