#pragma once
// What the rendering chain reads of the project: the parameters of one stroke, its zone and
// the instrument, the path of its media file, and which parameters a change touched. The
// project layer installs an adapter over its own classes; tests use a table of values.

#include <cstdint>

#include <wx/string.h>

#include "project/ParamIds.h"

namespace NAudio {

// Parameter ids are the project's own.
using enum Project::EStrokeParam;
using enum Project::EZoneParam;
using enum Project::EInstrumentParam;

// Read access to the project for one thread (the GUI thread). Values are real values;
// flags read 0.0 or 1.0.
class IProjectAccess {
public:
    virtual ~IProjectAccess() = default;
    virtual bool HasStroke(uint32_t strokeId) const = 0;
    virtual double GetStrokeParam(uint32_t strokeId, int param) const = 0;
    // Id of the zone that holds the stroke, -1 when none does.
    virtual int GetStrokeZoneId(uint32_t strokeId) const = 0;
    // A parameter of the zone that holds the stroke (0.0 when none does).
    virtual double GetStrokeZoneParam(uint32_t strokeId, int param) const = 0;
    virtual double GetInstrumentParam(int param) const = 0;
    // Full path of the stroke's media file, empty when it has none.
    virtual wxString GetStrokeMediaPath(uint32_t strokeId) const = 0;
};

// Which parameters one change touched.
class IChangeSet {
public:
    virtual ~IChangeSet() = default;
    virtual bool IsStrokeChanged(uint32_t strokeId, int param) const = 0;
    virtual bool IsZoneChanged(int zoneId, int param) const = 0;
    virtual bool IsInstrumentChanged(int param) const = 0;
    virtual bool IsStrokeRemoved(uint32_t strokeId) const = 0;
};

// A change that touched everything (used when a stroke is first built).
class CChangeAll : public IChangeSet {
public:
    bool IsStrokeChanged(uint32_t, int) const override { return true; }
    bool IsZoneChanged(int, int) const override { return true; }
    bool IsInstrumentChanged(int) const override { return true; }
    bool IsStrokeRemoved(uint32_t) const override { return false; }
};

// One stroke's view of a project and a change, passed down the chain.
struct SUpdate {
    const IProjectAccess& project;
    const IChangeSet& changes;
    uint32_t strokeId;
    int zoneId;

    SUpdate(const IProjectAccess& p, const IChangeSet& c, uint32_t id)
        : project(p), changes(c), strokeId(id), zoneId(p.GetStrokeZoneId(id))
    {
    }
    double Stroke(int param) const { return project.GetStrokeParam(strokeId, param); }
    double Zone(int param) const { return project.GetStrokeZoneParam(strokeId, param); }
    double Instrument(int param) const { return project.GetInstrumentParam(param); }
    bool StrokeChanged(int param) const { return changes.IsStrokeChanged(strokeId, param); }
    bool ZoneChanged(int param) const { return changes.IsZoneChanged(zoneId, param); }
    bool InstrumentChanged(int param) const { return changes.IsInstrumentChanged(param); }
};

}  // namespace NAudio
