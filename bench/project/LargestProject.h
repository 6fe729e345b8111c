#pragma once
// Shared by the project benchmarks: the largest project (a full zone on every key of the
// keyboard, one media file per stroke) and the median timing of a step.

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "project/Project.h"
#include "src/framework/Limits.h"

namespace ProjectBench {

constexpr int kFirstKey = CLimits::kLowKey;
constexpr int kLastKey = CLimits::kHighKey;
constexpr int kLayers = CLimits::kMaxStrokesPerZone;
// The most strokes a project holds, which the largest project has.
constexpr int kStrokes = CLimits::kMaxStrokes;

// pathOf(key, layer) names (and may create) the layer's audio file; shape(stroke, layer) sets
// what the benchmark needs beyond the media file and the strength (8 per layer).
template <typename PathOf, typename Shape>
void FillLargest(Project::CProject& project, PathOf&& pathOf, Shape&& shape)
{
    using namespace Project;
    for (int key = kFirstKey; key <= kLastKey; ++key) {
        CZone* zone = project.InsertZone(std::make_unique<CZone>(key));
        zone->SetId(project.NextZoneId());
        zone->SetParam(kZoneIsEnabled, CParamValue::Flag(true));
        for (int s = 0; s < kLayers; ++s) {
            const wxString path = pathOf(key, s);
            CMediaFile* media = project.InsertMediaFile(std::make_unique<CMediaFile>(path, 44100));
            media->SetId(project.NextMediaFileId());
            CStroke* stroke = zone->AddStroke(std::make_unique<CStroke>(project.NextStrokeId()));
            stroke->SetParamRaw(kStrokeFileID, CParamValue::Int(media->GetId()));
            stroke->SetParamRaw(kStrokeStrength, CParamValue::Int(s * 8));
            shape(*stroke, s);
            project.NoteStrokeStrength(s * 8);
        }
    }
    project.UpdateZones();
}

// The audio file names of the benchmarks that never open them.
inline wxString SamplePath(int key, int layer)
{
    return wxString::Format("/media/samples/Key%03d/Layer%02d.wav", key, layer);
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double TimeMs(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace ProjectBench
