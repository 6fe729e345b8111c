/*
 * Answers command calls from the added partition models, passing result texts, progress and
 * extension checks to the shared functions.
 */
#include "kivo/filemanager/util/ModelsOnlyCommand.h"

#include "kivo/filemanager/Codes.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/DownloadChecks.h"

namespace Kivo::FileManager::Util {

CPartition& CModelsOnlyCommand::AddPartition(SPartitionInfo info)
{
    info.m_index = int32_t(m_partitions.size());
    // Held by pointer so that references handed out earlier stay valid when the vector grows.
    m_partitions.push_back(std::make_unique<CPartition>());
    m_partitions.back()->SetDescriptor(info);
    return *m_partitions.back();
}

// The qualified name is needed; unqualified, the call would find this member and recurse.
wxString CModelsOnlyCommand::GetResultText(int32_t code) { return Kivo::FileManager::GetResultText(code); }

bool CModelsOnlyCommand::HasProgress(int32_t command) { return Kivo::FileManager::HasProgress(command, 0); }

bool CModelsOnlyCommand::CheckFileExtensions(int32_t partition, const CLocalFileCollection& files, wxString& text)
{
    return Util::CheckFileExtensions(CCommandRef(this), partition, files, text);
}

}  // namespace Kivo::FileManager::Util
