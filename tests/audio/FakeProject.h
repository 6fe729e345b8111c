/*
 * Stands in for a project and its media files, so that audio strokes can be built and rendered
 * without either. Parameters live in plain maps keyed by parameter number, and a stroke reaches
 * its zone's table through the zone number it stores. The path a stroke reports is looked up in a
 * second object, which replaces the global media opener while it exists; a test must therefore add
 * samples under the same path before they are opened. A change set names edited parameters, and a
 * generator supplies repeatable signals.
 */
#pragma once
// A project of parameter tables and in-memory media for the rendering-chain tests.

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "audio/MediaSource.h"
#include "audio/ProjectAccess.h"

namespace VaskTest {

class CFakeProject : public NAudio::IProjectAccess {
public:
    struct SStroke {
        std::map<int, double> params;
        int zone = 1;
        wxString path = "/media/test.wav";
    };
    std::map<uint32_t, SStroke> strokes;
    std::map<int, std::map<int, double>> zones;  // zone id -> parameters
    std::map<int, double> instrument;

    bool HasStroke(uint32_t id) const override { return strokes.count(id) != 0; }
    // An unknown id throws here through at(), as it does for the media path, while the zone
    // lookups answer -1 or 0.0.
    double GetStrokeParam(uint32_t id, int p) const override { return Get(strokes.at(id).params, p); }
    int GetStrokeZoneId(uint32_t id) const override
    {
        auto it = strokes.find(id);
        return it == strokes.end() ? -1 : it->second.zone;
    }
    double GetStrokeZoneParam(uint32_t id, int p) const override
    {
        auto it = zones.find(GetStrokeZoneId(id));
        return it == zones.end() ? 0.0 : Get(it->second, p);
    }
    double GetInstrumentParam(int p) const override { return Get(instrument, p); }
    wxString GetStrokeMediaPath(uint32_t id) const override { return strokes.at(id).path; }

    // A stroke over [0, frames) of its file, started at `start`, without loop or fades.
    SStroke& AddStroke(uint32_t id, double frames, double start = 0.0, int zone = 1)
    {
        // Adding an id again resets its zone and parameters but keeps its path. The loop defaults
        // fill the last quarter: 1000 frames give a loop start of 750 and a length of 250.
        auto& s = strokes[id];
        s.zone = zone;
        s.params = {{NAudio::kStrokeBegin, 0.0},      {NAudio::kStrokeEnd, frames},
                    {NAudio::kStrokeStart, start},    {NAudio::kStrokeStartSecondary, start},
                    {NAudio::kStrokeStop, frames},    {NAudio::kStrokeLoopStart, frames * 0.75},
                    {NAudio::kStrokeLoopLengthLong, frames * 0.25},
                    {NAudio::kStrokeLoopDecay, 20.0}, {NAudio::kStrokeIsEnabled, 1.0}};
        zones[zone][NAudio::kZoneRootKey] = 60;
        return s;
    }

private:
    // A parameter never set reads as 0.0, so a test sets just those that matter to it.
    static double Get(const std::map<int, double>& m, int p)
    {
        auto it = m.find(p);
        return it == m.end() ? 0.0 : it->second;
    }
};

// Names the parameters one edit touched.
class CFakeChanges : public NAudio::IChangeSet {
public:
    std::set<int> stroke, zone, instrument;
    std::set<uint32_t> removed;
    std::set<uint32_t> ids;  // strokes the stroke changes apply to; empty: every stroke
    bool IsStrokeChanged(uint32_t id, int p) const override
    {
        return stroke.count(p) != 0 && (ids.empty() || ids.count(id) != 0);
    }
    bool IsZoneChanged(int, int p) const override { return zone.count(p) != 0; }
    bool IsInstrumentChanged(int p) const override { return instrument.count(p) != 0; }
    bool IsStrokeRemoved(uint32_t id) const override { return removed.count(id) != 0; }
};

// Installs an opener serving files from memory for the life of the object.
class CMemoryMedia {
public:
    CMemoryMedia()
    {
        // The opener captures this, so the object must outlive its use. The requested range is
        // ignored, and an unknown path yields null.
        m_old = NAudio::SetMediaOpener([this](const wxString& path, SFrameRange) {
            auto it = m_files.find(path);
            return it == m_files.end() ? nullptr : it->second;
        });
    }
    // Restores the opener found at construction, so nested instances must end in reverse order.
    ~CMemoryMedia() { NAudio::SetMediaOpener(m_old); }
    void Add(const wxString& path, std::vector<float> samples, int channels, double rate)
    {
        m_files[path] = std::make_shared<NAudio::CMemoryMediaSamples>(std::move(samples), channels, rate);
    }

private:
    std::map<wxString, std::shared_ptr<NAudio::IMediaSamples>> m_files;
    NAudio::TMediaOpener m_old;
};

// Deterministic noise and sines for test signals.
inline std::vector<float> MakeSignal(int frames, int channels, unsigned seed = 1)
{
    std::vector<float> v(size_t(frames) * channels);
    for (size_t i = 0; i < v.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed, centred and divided by 2^25, give noise within ±0.25; with
        // the sine the signal stays within ±0.75.
        const double noise = double(int(seed >> 8) - (1 << 23)) / double(1 << 25);
        v[i] = float(0.5 * std::sin(double(i / channels) * 0.05 + double(i % channels)) + noise);
    }
    return v;
}

}  // namespace VaskTest
