#pragma once
// A stroke's start, loop and stop markers as one snapshot, in frames of its media file.
// GUI thread only.

#include <cstdint>

namespace Project {
class CStroke;
}

namespace TabSimple {

// Bits of SMarkers::GetEdited.
enum : uint32_t {
    kMarkerStartSet = 2,
    kMarkerEndSet = 4,
    kMarkerLoopSet = 8,  // loop start or loop switch
};

class SMarkers {
public:
    SMarkers() = default;
    // mode 0: a set closer than one frame to the stored value is ignored; mode 1: every set
    // is taken. xfadePercent: the cross-fade to write, the page's current one.
    SMarkers(const Project::CStroke& stroke, int mode, int xfadePercent);

    // Values that are not finite are refused (nothing changes, no bit is set).
    void SetStart(double frame);
    void SetLoopStart(double frame);
    // The stop, which is also the loop end.
    void SetEnd(double frame);
    void SetLoopOn(bool on);
    void SetXFadePercent(int percent) { m_xfadePercent = percent; }

    int GetMode() const { return m_mode; }
    double GetStart() const { return m_start; }
    bool IsLoopOn() const { return m_loopOn; }
    double GetLoopStart() const { return m_loopStart; }
    double GetLoopLength() const { return m_loopLength; }
    double GetEnd() const { return m_end; }
    int GetXFadePercent() const { return m_xfadePercent; }
    uint32_t GetEdited() const { return m_edited; }
    bool IsEdited(uint32_t bit) const { return (m_edited & bit) != 0; }

private:
    bool Takes(double stored, double value) const;
    void Set(double& field, double value, uint32_t bit);

    int m_mode = 0;
    double m_start = 0.0;
    bool m_loopOn = false;
    double m_loopStart = 0.0;
    double m_loopLength = 0.0;
    double m_end = 0.0;
    int m_xfadePercent = 0;
    uint32_t m_edited = 0;
};

// The loop cross-fade of a stroke in whole percent of its loop: the short loop's stored
// percent, else the long cross-fade over the long loop length (0 for a long loop of length 0).
int LoopXFadePercentOf(const Project::CStroke& stroke);

}  // namespace TabSimple
