/*
 * Changes equaliser values of zones in two ways, both starting from the focused zone and writing
 * through the project's setters. One steps a single time value of that zone; the other copies one
 * band from it to the other enabled zones. The copy takes its parameter list from the band table,
 * so a parameter missing there is not copied.
 */
#include "src/tab/logic/EqualizerEdits.h"

#include <algorithm>

#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "src/framework/globalprogress/Progress.h"

namespace TabLogic {

const std::array<int32_t, 7>& ZoneBandParams(int band)
{
    using namespace Project;
    static const std::array<int32_t, 7> bands[3] = {
        {kZoneEqMidGain0, kZoneEqMidFreq0, kZoneEqMidQ0, kZoneEqMidEnable0, kZoneEqMidVarGainEn0,
         kZoneEqMidVarGainAtcTime0, kZoneEqMidVarGainDcyTime0},
        {kZoneEqMidGain1, kZoneEqMidFreq1, kZoneEqMidQ1, kZoneEqMidEnable1, kZoneEqMidVarGainEn1,
         kZoneEqMidVarGainAtcTime1, kZoneEqMidVarGainDcyTime1},
        {kZoneEqMidGain2, kZoneEqMidFreq2, kZoneEqMidQ2, kZoneEqMidEnable2, kZoneEqMidVarGainEn2,
         kZoneEqMidVarGainAtcTime2, kZoneEqMidVarGainDcyTime2},
    };
    // A band outside the table picks the nearest row: -1 gives the first, 5 the last. The table is
    // static, so the returned reference stays valid.
    return bands[std::clamp(band, 0, 2)];
}

void StepZoneTime(Project::CProject& project, double delta, int32_t param)
{
    if (!project.IsFocusValid())
        return;
    Project::CZone* zone = project.GetFocusZone();
    if (!zone)
        return;
    // Near the ends a step is cut short: 0.98 plus 0.05 stores 1.0, and 0.003 minus 0.005 stores
    // 0.0.
    const double value = std::clamp(zone->GetParam(param).GetNumber() + delta, 0.0, 1.0);
    project.SetZoneParam(*zone, param, Project::CParamValue::Real(value));
}

int ApplyZoneBandOnAll(Project::CProject& project, int band, Progress::CProgress* progress)
{
    if (progress) {
        progress->SetText(wxS("Applying Zone EQ  to all samples..."));
        progress->SetProgress(0);
    }
    const Project::CZone* focused = project.IsFocusValid() ? project.GetFocusZone() : nullptr;
    if (!focused)
        return 0;
    int changed = 0;
    {
        Project::CSyncScope scope(project);
        const int32_t focusedKey = focused->GetParam(Project::kZoneRootKey).AsInt();
        for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone) {
            // Zones are told apart by root key, so a zone sharing the focused zone's key is passed
            // over as well.
            if ((*zone)->GetParam(Project::kZoneRootKey).AsInt() == focusedKey ||
                !(*zone)->GetParam(Project::kZoneIsEnabled).AsBool())
                continue;
            for (int32_t param : ZoneBandParams(band))
                project.SetZoneParamAt(zone, param, focused->GetParam(param));
            // Counts zones written to, even where the values were equal before.
            ++changed;
        }
        // The end is shown while the change scope is still open.
        if (progress) {
            progress->SetProgress(100);
            progress->SetText(wxS("Apply all completed."));
        }
    }
    return changed;
}

}  // namespace TabLogic
