/*
 * Gives back or deletes local files when their steps are destroyed, and reads a step's block count
 * through its type tag.
 */
#include "kivo/filemanager/QueueEntries.h"

namespace Kivo::FileManager::Queue {

CUploadBase::~CUploadBase() = default;

CDownload::~CDownload()
{
    if (m_file)
        m_file->ReleaseFileHandle();
}

CUploadTempFile::~CUploadTempFile()
{
    m_output.reset();
    if (m_target && m_target->Exists())
        m_target->Remove();
}

int32_t GetEntryBlocks(const CEntry& entry)
{
    // The tag decides the cast, so a new CBlockBase type must be listed here or its blocks count
    // as 0.
    switch (entry.m_type) {
    case kDownload:
    case kUploadTempFile:
    case kUploadStream:
    case kDelete:
    case kErase:
    case kFormat: return static_cast<const CBlockBase&>(entry).m_blocks;
    default: return 0;
    }
}

}  // namespace Kivo::FileManager::Queue
