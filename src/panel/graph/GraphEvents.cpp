#include "src/panel/graph/GraphEvents.h"

// One translation unit, so the five types are allocated one after another in this order.
wxDEFINE_EVENT(EVT_GRAPH_CURVE, CGraphCurveEvent);
wxDEFINE_EVENT(EVT_GRAPH_MARKER, CGraphMarkerEvent);
wxDEFINE_EVENT(EVT_GRAPH_MOUSE, CGraphMouseEvent);
wxDEFINE_EVENT(EVT_GRAPH_SIZE, CGraphSizeEvent);
wxDEFINE_EVENT(EVT_PLAY_POS, CPlayPosEvent);
