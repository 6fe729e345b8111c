/*
 * Copies the graph's event objects field by field into plain records, with the overload chosen by
 * the event's type. The key state is reduced to its flags on the way.
 */
#include "src/tab/simple/GraphEventRecords.h"

namespace TabSimple {

Plot::SCurveEventData ToRecord(const CGraphCurveEvent& e)
{
    // Filled by position, so this order must match the field order of SCurveEventData; swapping
    // two fields of the same type would still compile.
    return {e.GetAction(), e.GetViewStart(), e.GetViewEnd(), e.GetPressFrame(), e.GetDeltaFrames(), e.GetDeltaY()};
}

Plot::SMarkerEventData ToRecord(const CGraphMarkerEvent& e)
{
    Plot::SMarkerEventData r;
    r.elementType = e.GetElementType();
    r.action = e.GetAction();
    r.range = e.GetRange();
    r.sourcePos = e.GetSourcePos();
    r.keys = e.GetKeys().GetFlags();
    return r;
}

Plot::SMouseEventData ToRecord(const CGraphMouseEvent& e)
{
    Plot::SMouseEventData r;
    r.x = e.GetX();
    r.relX = e.GetRelX();
    r.frame = e.GetFrame();
    r.sourcePos = e.GetSourcePos();
    r.action = e.GetAction();
    r.elementType = e.GetElementType();
    r.continuous = e.GetContinuous();
    r.keys = e.GetKeys().GetFlags();
    return r;
}

}  // namespace TabSimple
