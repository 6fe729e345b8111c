#pragma once
// The process-wide editing limits: keyboard range, strokes per zone, zone span, gain and
// detune bounds.

#include <wx/string.h>

class CLimits {
public:
    // The keyboard, F0 to C8, and the strokes one key's zone holds.
    static constexpr int kLowKey = 17;
    static constexpr int kHighKey = 108;
    static constexpr int kMaxStrokesPerZone = 16;
    // The most strokes a project holds: a full zone on every key of the keyboard.
    static constexpr int kMaxStrokes = (kHighKey - kLowKey + 1) * kMaxStrokesPerZone;

    CLimits();

    // The instance made by CreateLimits (a service of the registry, kivo/app/Services.h);
    // null outside its life. Instance is the same.
    static CLimits* Get();
    static CLimits* Instance() { return Get(); }
    // The instance, or one with the standard values when none has been made (tools, tests).
    static const CLimits& GetOrDefault();

    int GetLowKey() const { return m_lowKey; }
    int GetHighKey() const { return m_highKey; }
    int GetMaxStrokesPerZone() const { return kMaxStrokesPerZone; }
    int GetMaxZoneSpan() const { return 24; }
    double GetMaxGainDb() const { return 9.0; }
    double GetMinGainDb() const { return -9.0; }
    double GetMaxGain() const;
    double GetMinGain() const;
    double GetGainStepDb() const { return 0.5; }
    int GetMaxDetuneCents() const { return 50; }
    int GetMinDetuneCents() const { return -50; }
    wxString GetProductName() const;
    wxString FormatVersionString() const;

private:
    int m_lowKey;
    int m_highKey;
};

// CreateLimits makes an instance and installs it in the registry's slot, deleting the one
// installed before; DeleteLimits removes the installed one and deletes it. Both are only for
// what CreateLimits made: tests install their own with a scoped guard.
void CreateLimits();
void DeleteLimits();
