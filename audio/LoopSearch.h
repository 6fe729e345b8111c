#pragma once
// Marker searches on a stroke's rendered audio: the quiet frame for the secondary start, and
// the two short-loop searches (snap the loop start to a zero crossing; fit the short loop
// length to a whole number of measured cycles). They write nothing: callers store the
// positions they return as stroke parameters.
//
// GUI thread only: every search reads through the process-wide search buffers.

#include <cstdint>

namespace Project {
class CProject;
class CStroke;
}  // namespace Project

namespace NAudio {

class CAStroke;

struct StrokeFramePos {
    int32_t frame = 0;
    int32_t GetFrame() const { return frame; }
};

struct ShortLoopBeginResult {
    double loopStart = 0.0;  // source frames
    int32_t pastEnd = 0;     // 1: the short loop would pass the end
    double GetLoopStart() const { return loopStart; }
    bool IsPastEnd() const { return pastEnd != 0; }
};

struct ShortLoopLengthResult {
    int32_t pastEnd = 0;
    double length = 0.0;  // source frames
    bool IsPastEnd() const { return pastEnd != 0; }
    double GetLength() const { return length; }
};

// Kinds of FindShortLoopBegin.
enum : int {
    kLoopBeginNearest = 0,
    kLoopBeginPrevious = 1,
    kLoopBeginNext = 2,
};

// A frame near `frame` (kept before the loop start, or the stop when the stroke does not
// loop, and at or after frame 72): a zero crossing for one channel, the quietest frame
// within five root cycles for several.
StrokeFramePos FindNearestQuietFrame(CAStroke& stroke, int32_t frame);

// The stroke's loop start snapped to a zero crossing (kind 0 nearest, 1 the count-th before,
// 2 the count-th after, any other kind unchanged), in source frames; past-end when the short
// loop from there would end after the stroke's end.
ShortLoopBeginResult FindShortLoopBegin(const Project::CProject& project, const Project::CStroke& stroke,
                                        int kind, unsigned count);

// The length of `cycles` measured cycles of `frequency` Hz from the zero crossing nearest
// the loop start, in source frames; past-end when the loop would end after the stroke's
// end. A frequency that is not finite and positive gives length 0, past-end.
ShortLoopLengthResult FindShortLoopLength(const Project::CProject& project, const Project::CStroke& stroke,
                                          int cycles, double frequency);
// The same on the project manager's current project.
ShortLoopLengthResult FindShortLoopLength(const Project::CStroke& stroke, int cycles, double frequency);

}  // namespace NAudio
