#pragma once
// Zone rules: at most one enabled stroke per zone (a zone plays one stroke at a time), and
// the zone checks the rebuild runs. Values change only through the project's plain stroke
// setter, so every change is a change item; each operation runs in one change scope.
// GUI thread only.

#include <cstdint>

namespace Project {

class CProject;
class CZone;

struct SingleStrokeRule {
    CProject* project = nullptr;
    // 1 also enables the first stroke of a zone with none enabled; 0 only reduces.
    int32_t mode = 0;

    // Keeps only the zone's first enabled stroke enabled (in mode 1 enables its first stroke
    // when none is).
    void ApplyToZone(CZone& zone) const;
};

struct ValidationResult {
    bool hasIssue = false;
    CProject* project = nullptr;
    bool HasIssue() const { return hasIssue; }
};

// Enables the given stroke of the zone and disables every other one; nothing when the zone
// does not exist.
SingleStrokeRule SelectZoneStroke(CProject& project, int32_t zoneId, int32_t strokeId);
// The rule for the zone of the id, when it exists.
SingleStrokeRule EnforceSingleEnabledStrokeInZone(CProject& project, int32_t zoneId, int32_t mode);
// The rule for every zone, in list order.
SingleStrokeRule EnforceSingleEnabledStroke(CProject& project, int32_t mode);

// The zone checks find no issue today; they open and close a change scope, nothing more.
ValidationResult ValidateProjectZones(CProject& project);
ValidationResult ValidateZone(CProject& project, int32_t zoneId);

}  // namespace Project
