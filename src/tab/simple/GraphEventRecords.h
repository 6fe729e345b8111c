#pragma once
// The graph's events as the plain records the graph handler takes.

#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/core/GraphEventData.h"

namespace TabSimple {

Plot::SCurveEventData ToRecord(const CGraphCurveEvent& event);
Plot::SMarkerEventData ToRecord(const CGraphMarkerEvent& event);
Plot::SMouseEventData ToRecord(const CGraphMouseEvent& event);

}  // namespace TabSimple
