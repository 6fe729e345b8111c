#pragma once
// The modes and kinds that the project's edit operations take. The numbers are the values
// the rest of the program and the stored state use, so they stay fixed.

#include <cstdint>

namespace Project {

// Where the focus goes after a removal. Any value past kMediaFile leaves it alone.
enum class ERefocus : int32_t {
    kNote = 0,           // the note of the key
    kStrokeOfMedia = 1,  // a stroke at the key playing the media file, else the note
    kMediaFile = 2,      // the media file
    kKeep = 3,           // the focus stays
};

// Whether removing a zone also removes the media file it leaves unused.
enum class EMediaPurge : int32_t {
    kKeep = 0,
    kUnused = 1,
};

// How a zone is fitted between its neighbours: within the gap, or joined to them.
enum class EZoneJoin : int32_t {
    kFit = 0,
    kJoin = 1,
};

// How a zone dragged to a free root key moves: with its strokes, or re-rooted in its range.
enum class EZoneMove : int32_t {
    kTranspose = 0,
    kReroot = 1,
};

// How a stroke value is set: as given, or through the marker ordering rules.
enum class EStrokeSet : int32_t {
    kPlain = 0,
    kWithRules = 1,
};

// The two selections of a project.
enum class ESelection : int32_t {
    kZones = 0,
    kStrokes = 1,
};

// The way a free root key is searched from a start key.
enum class ESearch : int32_t {
    kUp = 0,
    kDown = 1,
};

}  // namespace Project
