#pragma once
// The importer of WAV and AIFF files (kinds 0 and 1), with the level segmentation that cuts a
// recording of several notes into one sample per note.

#include <cmath>
#include <cstdint>
#include <vector>

#include "import/Importer.h"

class CAudioFile;

// The media file and the key of the next stroke of a whole-file import, its stroke type,
// and whether the key came from the file name (a fixed key, which no search may move).
struct SStrokeKey {
    int32_t m_mediaId = -1;
    int32_t m_key = 0;
    int32_t m_strokeType = 0;
    bool m_fixed = false;
};

// A sample's markers in frames of its file, kept in the order begin <= start <= stop <= end.
struct SSampleSpan {
    double m_begin = 0.0, m_start = 0.0, m_stop = 0.0, m_end = 0.0;
};

// The default loop of an accepted sample and its peak (0..1, the largest |sample|).
struct SSampleLoop {
    double m_start = 0.0, m_length = 0.0;
    float m_peak = 0.0f;
};

class CImporterAudio : public CImporter {
public:
    int32_t ImportFile(const wxString& path, Project::CProject& project) override;
    int32_t ImportSegment(SImportSegment& segment, Project::CProject& project) override;
    int32_t Analyse(const wxString& path, Project::CProject& project,
                    std::vector<SImportSegment>& segments) override;
    int32_t GetKind() const override { return 0; }
    wxString GetFormatName() const override { return "WAV/AIFF"; }

    // True when the file opens with 44100, 48000 or 96000 Hz, 16, 24 or 32 bits and one or
    // two channels; otherwise shows why and answers false.
    bool CheckFormat(const wxString& path) const;
    // The silence gate: appends one segment (start, stop) per sound, in kSingle only the
    // first sound, or the whole file when no sound is found.
    void FindSounds(CAudioFile& file, int32_t mode, std::vector<SImportSegment>& segments) const;
    // Pre-roll and tail: sets begin and end of the file's segments, in file order.
    void AddMargins(CAudioFile& file, std::vector<SImportSegment>& segments) const;
    // One stroke per accepted segment from key.m_key, stepping by the key interval.
    int32_t CreateStrokes(const SStrokeKey& key, std::vector<SImportSegment>& segments, CAudioFile& file,
                          Project::CProject& project) const;
    // Root keys from pitch estimates: divisor 0, then retries x step down to step.
    void EstimateRootKeys(std::vector<SImportSegment>& segments, int retries) const;
    static bool EstimateRootKey(CAudioFile& file, SImportSegment& segment, unsigned divisor);
    // The sample limits: a sound of at most 60 s (stop and end move back), the default loop
    // (its start half way, or at most one second after the start with capLoopStart) with the
    // stop beside it (Project::NewStopAndLoop), and the peak. 0, or 11 when the sample is 5 ms
    // or shorter, too large, or has no loop.
    int32_t LimitSample(CAudioFile& file, SSampleSpan& span, bool capLoopStart, SSampleLoop& loop) const;

    // Two level-split passes; true when they found enough notes to cut the file.
    bool SplitAccepted(CAudioFile& file, std::vector<SImportSegment>& found) const;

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
