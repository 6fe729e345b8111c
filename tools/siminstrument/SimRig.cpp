/*
 * Puts the instrument on the bus at construction and moves its file store between memory and the
 * folder.
 */
#include "tools/siminstrument/SimRig.h"

#include <sys/stat.h>

#include <utility>

namespace SimInstrument {

CSimRig::CSimRig(SIdentity identity, std::string folder) : m_folder(std::move(folder)), m_instrument(std::move(identity))
{
    m_bus.AddDevice(m_instrument, "sim:1-1");
}

bool CSimRig::Load()
{
    struct stat st {};
    if (m_folder.empty() || stat((m_folder + "/storage.txt").c_str(), &st) != 0)
        return true;
    CFileTransferResponder* files = m_instrument.GetFileTransfer();
    // False also when the folder holds a store but the instrument has no file-transfer responder
    // to load it.
    return files && files->GetStorage().Load(m_folder);
}

bool CSimRig::Save()
{
    if (m_folder.empty())
        return true;
    CFileTransferResponder* files = m_instrument.GetFileTransfer();
    return files && files->GetStorage().Save(m_folder);
}

}  // namespace SimInstrument
