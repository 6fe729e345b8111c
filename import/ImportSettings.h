#pragma once
// What one import does (kind of file, mode, keys, cuts, root keys from names or pitch), the
// samples an analysis finds before they become strokes, and the import page's progress sink.

#include <cstdint>

#include <wx/string.h>

class IImportProgress {
public:
    // Percent 0 to 100; false once the user has cancelled.
    virtual bool OnImportProgress(int32_t percent) = 0;
    // A one-line status text.
    virtual void OnImportMessage(const wxString& text) = 0;
    // A file or folder left out of the run and why, in the user's words. True when the sink
    // keeps it for one summary at the end of the run; false lets the importer show its box.
    virtual bool OnFileRefused(const wxString& path, const wxString& reason) { return false; }
    virtual ~IImportProgress() = default;
};

enum class EImportMode : int32_t {
    kAdd = 0,        // media files only, no strokes
    kSingle = 1,     // one stroke per file
    kSelection = 2,  // one stroke from a frame range, root key from its pitch
    kMulti = 3,      // every sound of each file, keys stepping from the file's root key
    kAuto = 4,       // analysed samples placed by root key
    kManual = 5,     // each file's first sound, keys from the start key
    kSplit = 6,      // the first file split by level, keys from the start key
};

// Copied by value; m_progress is set only by Assign and never owned.
struct SImportSettings {
    SImportSettings();

    // A copy of `other` whose progress sink is `progress`.
    void Assign(const SImportSettings& other, IImportProgress* progress);

    bool m_keyFlag = false;
    bool m_rootFromName = false;
    // 1: the name ends in a MIDI note number; other values: a note name found by m_notePattern.
    int32_t m_nameRule = 2;
    // 0 or 1 audio importer, 2 section importer, 3 decided per file, others none.
    int32_t m_importerKind = 3;
    int32_t m_mode = 0;
    int32_t m_continuous = 0;
    bool m_stayOnKey = true;
    int32_t m_startKey = 24;
    int32_t m_keyInterval = 1;
    int32_t m_thresholdDb = -45;
    int32_t m_loopLengthPercent = 25;
    int32_t m_mediaFileId = -1;
    int32_t m_defaultStrokeType = 0;
    // Extended regular expression; empty selects the built-in pattern anchored at the end.
    wxString m_notePattern = "[-| |_][A-Ha-h][b#]?[0-8][UDR]?";
    bool m_enableLoop = true;
    int32_t m_exactCut = 0;
    bool m_detectPitch = false;
    bool m_allowTwoSegments = false;
    int32_t m_selectionBegin = 0;
    int32_t m_selectionEnd = 0;
    IImportProgress* m_progress = nullptr;
};

// A sample found by analysis, before it becomes a stroke. Positions are frames of its file.
struct SImportSegment {
    void SetRoot(int32_t key, float confidence)
    {
        m_rootKey = key;
        m_confidence = confidence;
        m_hasRootKey = true;
    }

    double m_begin = 0.0;
    double m_start = 0.0;
    double m_stop = 0.0;
    double m_end = 0.0;
    int32_t m_peakLevel = 0;
    int32_t m_floorLevel = 0;
    wxString m_path;
    bool m_hasRootKey = false;
    bool m_pitchFailed = false;
    int32_t m_rootKey = -1;
    // 0..1 from a pitch estimate; 2 from the name or a start key; 1 placed on a free key;
    // 0 raised to the lowest key.
    float m_confidence = 0.0f;
    bool m_isSplit = false;
    bool m_isDuplicate = false;
    int32_t m_index = 0;
};
