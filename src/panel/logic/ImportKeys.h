#pragma once
// The manual import's keys: the interval code shown in the interval list, the run of root
// keys that presets start and interval, and the analysis of one chosen file. GUI thread
// only (the importer and the pitch estimator are).

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "import/ImportSettings.h"

namespace Project {
class CProject;
}

namespace ImportKeys {

// Interval codes: 1..12 semitones per sample, 23 the next white key, 24 the next black key,
// any other non-zero value a step in semitones.
constexpr int kWhiteKeys = 23;
constexpr int kBlackKeys = 24;
constexpr int kIntervalEntries = 13;

// The interval list's position of a code: 23 gives 1, codes below 2 give code - 1, others
// the code itself (a code without an entry gives a position outside 0..12).
int PositionOfCode(int code);
// The code of a list position: 0 and below give position + 1, 1 gives 23, others themselves.
int CodeOfPosition(int position);
// The list's text at a position ("1 semi", "White Keys", "2 semi" ... "12 semi").
wxString EntryText(int position);

// Whether the pieces' root keys form a run: all present and distinct, and a constant step
// (a single piece keeps interval), else successive white keys (23) from a white first key,
// else successive black keys (24) from a black one. On success start and interval take the
// run's first key and its code; otherwise both are left alone.
bool DetectKeySequence(const std::vector<SImportSegment>& pieces, int& start, int& interval);

// The settings of the single-file analysis: split by level from two pieces on, each piece's
// root key from its pitch, no margins, no file-name keys.
SImportSettings SingleFileSettings();

struct SSingleFile {
    int32_t m_result = 0;  // the importer's result code
    std::vector<SImportSegment> m_pieces;
    bool m_multiSample = false;  // the first piece of a successful analysis is split
    bool m_detected = false;     // DetectKeySequence succeeded
    int m_start = 60;
    int m_interval = 1;
};

// Analyses path with the audio importer into project (which it leaves unchanged) and looks
// for a run of keys, starting from start 60 and interval 1.
SSingleFile AnalyseSingleFile(const wxString& path, Project::CProject& project);

}  // namespace ImportKeys
