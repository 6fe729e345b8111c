#pragma once
// Rules that keep at most one enabled stroke per zone. They change values only
// through the project's plain stroke setter, so every change is a change item.

namespace Project {

class CProject;

// Enables the given stroke of the zone and disables every other one.
void SelectZoneStroke(CProject& project, int zoneId, int strokeId);
// Keeps only the first enabled stroke of the zone; mode 1 enables the first
// stroke when none is enabled.
void EnforceZoneSingleEnabledStroke(CProject& project, int zoneId, int mode);
// The same rule for every zone, in list order, in one change scope.
void EnforceSingleEnabledStroke(CProject& project, int mode);

}  // namespace Project
