#pragma once
// The edits every page makes through its controls, without a window: a value or a step on
// the selected strokes, a value on the selected zones and an instrument value. Each takes
// the current project and does nothing without one (null). GUI thread only.

#include <cstdint>

#include "project/EditModes.h"

namespace Project {
class CParamValue;
class CProject;
}  // namespace Project

namespace TabLogic {

// On every selected stroke; nothing without a valid focus.
void SetSelectedStrokes(Project::CProject* project, int32_t param, const Project::CParamValue& value,
                        Project::EStrokeSet mode);
// The focused stroke's value plus delta, on every selected stroke; nothing without a
// focused stroke.
void StepSelectedStrokes(Project::CProject* project, int32_t param, int delta, Project::EStrokeSet mode);
// On every selected zone; nothing without a valid focus.
void SetSelectedZones(Project::CProject* project, int32_t param, const Project::CParamValue& value);
// An instrument value as given; requireFocus: nothing without a valid focus.
void SetInstrumentValue(Project::CProject* project, int32_t param, const Project::CParamValue& value,
                        bool requireFocus = false);

}  // namespace TabLogic
