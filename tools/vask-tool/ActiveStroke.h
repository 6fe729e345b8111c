#pragma once
// The stroke a zone plays: its first enabled stroke, else its first stroke.

#include "project/ParamIds.h"
#include "project/Zone.h"

namespace VaskTool {

inline const Project::CStroke* ActiveStroke(const Project::CZone& zone)
{
    for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd(); ++it)
        if ((*it)->GetParam(Project::kStrokeIsEnabled).AsBool())
            return it->get();
    return zone.GetStrokeCount() > 0 ? zone.StrokeBegin()->get() : nullptr;
}

}  // namespace VaskTool
