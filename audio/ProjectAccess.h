#pragma once
// What the rendering chain reads of the project: the parameters of one stroke, its zone and
// the instrument, the path of its media file, and which parameters a change touched. The
// project layer installs an adapter over its own classes; tests use a table of values.

#include <cstdint>

#include <wx/string.h>

namespace NAudio {

// Stroke parameter ids.
enum EStrokeParam : int {
    kStrokeLoopXFadeLengthLong = 0,
    kStrokeLoopXFModeLong = 1,
    kStrokeLoopStart = 2,
    kStrokeLoopLengthLong = 3,
    kStrokeLoopLengthShort = 4,
    kStrokeLoopXFadeShort = 6,
    kStrokeLoopDecay = 7,
    kStrokeLoopDecayEnabled = 8,
    kStrokeFadeInEnable = 10,
    kStrokeFadeInLength = 11,
    kStrokeFadeOutLength = 12,
    kStrokeFadeOutEnable = 15,
    kStrokeType = 17,
    kStrokeStrength = 18,
    kStrokeFileID = 19,
    kStrokeBegin = 20,
    kStrokeEnd = 21,
    kStrokeStart = 22,
    kStrokeStartSecondary = 23,
    kStrokeStop = 24,
    kStrokeLoopEnabled = 25,
    kStrokeShortLoopEnabled = 26,
    kStrokeIsEnabled = 31,
};

// Zone parameter ids.
enum EZoneParam : int {
    kZoneRootKey = 0,
    kZoneImagingEnable = 7,
    kZoneImagingL = 8,
    kZoneImagingR2L = 9,
    kZoneImagingL2R = 10,
    kZoneImagingR = 11,
    kZoneEqLowCutFreq = 12,
    kZoneEqLowCutEnable = 13,
    kZoneEqMidGain0 = 14,
    kZoneEqMidGain1 = 15,
    kZoneEqMidFreq0 = 16,
    kZoneEqMidFreq1 = 17,
    kZoneEqMidQ0 = 18,
    kZoneEqMidQ1 = 19,
    kZoneEqMidEnable0 = 20,
    kZoneEqMidEnable1 = 21,
    kZoneEqHiCutFreq = 22,
    kZoneEqHiCutEnable = 23,
    kZoneEqMidGain2 = 24,
    kZoneEqMidFreq2 = 25,
    kZoneEqMidQ2 = 26,
    kZoneEqMidEnable2 = 27,
    kZoneEqMidDynGainEn0 = 28,
    kZoneEqMidVarGainEn0 = 31,
    kZoneEqMidVarGainAtcTime0 = 34,
    kZoneEqMidVarGainDcyTime0 = 37,
    kZoneEqDynLPEnable = 40,
    kZoneEqTrackingEnable = 61,
    kZoneEqTrackingBand1Enable = 62,
    kZoneEqTrackingBand10Enable = 71,
};

// Instrument parameter ids.
enum EInstrumentParam : int {
    kInstLoopDecayEnabled = 4,
    kInstEqLowCutFreq = 14,
    kInstEqLowCutEnable = 15,
    kInstEqMidGain0 = 16,
    kInstEqMidGain1 = 17,
    kInstEqMidFreq0 = 18,
    kInstEqMidFreq1 = 19,
    kInstEqMidQ0 = 20,
    kInstEqMidQ1 = 21,
    kInstEqMidEnable0 = 22,
    kInstEqMidEnable1 = 23,
};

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
