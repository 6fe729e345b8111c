/*
 * Turns control input into project edits: each function checks its preconditions, then hands the
 * write to the project, which applies it to the selection or the instrument. A call whose
 * preconditions fail returns silently.
 */
#include "src/tab/logic/PageEdits.h"

#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/Stroke.h"

namespace TabLogic {

void SetSelectedStrokes(Project::CProject* project, int32_t param, const Project::CParamValue& value,
                        Project::EStrokeSet mode)
{
    if (project && project->IsFocusValid())
        project->SetSelectedStrokesParam(param, value, mode);
}

void StepSelectedStrokes(Project::CProject* project, int32_t param, int delta, Project::EStrokeSet mode)
{
    const Project::CStroke* stroke = project && project->IsFocusValid() ? project->GetFocusStroke() : nullptr;
    if (!stroke)
        return;
    // The step starts from the focused stroke's value alone: with 5 there and a delta of 2, the
    // project is handed 7 for the whole selection, whatever the other strokes held. The new value
    // keeps the parameter's type.
    const Project::CParamValue& current = stroke->GetParam(param);
    project->SetSelectedStrokesParam(param, Project::CParamValue(current.GetType(), current.GetNumber() + delta), mode);
}

void SetSelectedZones(Project::CProject* project, int32_t param, const Project::CParamValue& value)
{
    if (project && project->IsFocusValid())
        project->SetSelectedZonesParam(param, value);
}

void SetInstrumentValue(Project::CProject* project, int32_t param, const Project::CParamValue& value, bool requireFocus)
{
    if (project && (!requireFocus || project->IsFocusValid()))
        project->SetInstrumentParamValue(param, value);
}

}  // namespace TabLogic
