/*
 * Stamps an object with the current second when it is marked modified, where objects marked on one
 * thread inside a CStampOnce share a single clock reading.
 */
#include "project/Modifiable.h"

#include "project/Clock.h"

namespace Project {

namespace {

int64_t StampNow()
{
    const int64_t millis = NowMillis();
    const int64_t seconds = millis / 1000;
    // The last stamp that fits is 2147483646: a clock at 2147483647000 ms gives -1, as does a
    // negative one.
    return (millis < 0 || seconds > 2147483646) ? -1 : seconds;
}

thread_local int t_stampDepth = 0;
// The reading of the outermost CStampOnce, taken at its first stamp.
thread_local bool t_stampRead = false;
thread_local int64_t t_stamp = 0;

}  // namespace

CModifiable::CStampOnce::CStampOnce()
{
    // Only the outermost scope drops the old reading; a nested one goes on sharing it.
    if (t_stampDepth++ == 0)
        t_stampRead = false;
}

CModifiable::CStampOnce::~CStampOnce() { --t_stampDepth; }

void CModifiable::SetOwnModified(bool modified)
{
    m_modified = modified;
    if (!modified)
        return;
    if (t_stampDepth == 0) {
        m_modifyDate = StampNow();
        return;
    }
    if (!t_stampRead) {
        t_stamp = StampNow();
        t_stampRead = true;
    }
    m_modifyDate = t_stamp;
}

void CModifiable::SetModified(bool modified)
{
    SetOwnModified(modified);
}

}  // namespace Project
