#include "project/Modifiable.h"

#include "project/Clock.h"

namespace Project {

void CModifiable::SetOwnModified(bool modified)
{
    m_modified = modified;
    if (modified) {
        int64_t millis = NowMillis();
        int64_t seconds = millis / 1000;
        m_modifyDate = (millis < 0 || seconds > 2147483646) ? -1 : seconds;
    }
}

void CModifiable::SetModified(bool modified)
{
    SetOwnModified(modified);
}

}  // namespace Project
