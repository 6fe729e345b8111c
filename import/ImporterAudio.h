#pragma once
// The importer of WAV and AIFF files (kinds 0 and 1), with the level segmentation that cuts a
// recording of several notes into one sample per note.

#include <cmath>
#include <cstdint>
#include <vector>

#include "import/Importer.h"

class CAudioFile;

class CImporterAudio : public CImporter {
public:
    int32_t ImportFile(const wxString& path, Project::CProject& project) override;
    int32_t ImportSegment(SImportSegment& segment, Project::CProject& project) override;
    int32_t Analyse(const wxString& path, Project::CProject& project,
                    std::vector<SImportSegment>& segments) override;
    int32_t GetKind() const override { return 0; }
    wxString GetFormatName() const override { return "WAV/AIFF"; }

    // Appends one segment per note in file order; thresholdDb 0 means automatic and then
    // receives the noise floor after the first note (dBFS, -75 to -1). Always 0.
    static int32_t SplitByLevel(CAudioFile& file, std::vector<SImportSegment>& segments, float& thresholdDb);
    // Moves each segment's stop back to the frame after its last sample above
    // max(-65 dBFS, its floor level).
    static void TrimSegmentEnds(CAudioFile& file, std::vector<SImportSegment>& segments);
};

// The level segmentation's constants for a file: full scale 2^(bits - 1), the highest
// threshold (-1 dBFS), the lowest while running (-65 dBFS) and at the start (-75 dBFS), in
// sample units, and the 50 ms block in frames.
struct SSplitLevels {
    SSplitLevels(int bitsPerSample, double sampleRate);
    int64_t Level(double db) const { return int64_t(std::pow(10.0, db / 20.0) * m_fullScale); }

    double m_fullScale;
    int64_t m_ceil, m_floor65, m_floor75;
    int32_t m_block;
};

// The first of `frames` interleaved frames in which any channel's |sample| exceeds level;
// 0 when none does.
int32_t FirstFrameAbove(const int32_t* samples, int32_t frames, int channels, int64_t level);
