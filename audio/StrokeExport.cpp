/*
 * Renders a stroke piece by piece into a float WAV file while tracking its peak. The stroke's
 * properties go into info before the file is opened, so they are filled in even when opening
 * fails.
 */
#include "audio/StrokeExport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/SampleMinMax.h"
#include "kivo/riff/SafeWaveFile.h"

namespace NAudio {

bool ExportStroke(CAStroke& stroke, const wxString& path, SExportInfo& info)
{
    info.channels = std::max(1, std::min(stroke.GetChannelCount(), 2));
    info.rate = stroke.GetSampleRate();
    info.frames = std::max(0, stroke.GetPlayEndFrame());
    info.looping = stroke.IsLoopActive();
    info.loopStart = stroke.GetLoopStart();
    info.loopLength = stroke.GetLoopLength();
    // Written beside the target, which is replaced only when the file is complete.
    Kivo::RIFF::CSafeWaveFile out(path, info.channels, 4, uint32_t(std::lround(info.rate)),
                                  Kivo::RIFF::FormatCode_kIEEE_FLOAT);
    if (!out.IsOk()) {
        info.error = out.GetErrorText();
        return false;
    }
    constexpr int32_t kPiece = 16384;
    std::vector<float> buf(size_t(kPiece) * info.channels);
    stroke.UseRenderWindows();
    stroke.Reserve({0, info.frames});
    stroke.Seek(info.channels == 1 ? 0 : -1, 0);
    info.peak = 0.0f;
    // 40000 frames go out as 16384, 16384 and 7232; with no frames the loop is skipped and the
    // peak stays 0.
    for (int32_t done = 0; done < info.frames; done += kPiece) {
        const int32_t n = std::min(kPiece, info.frames - done);
        stroke.Read(n, buf.data());
        info.peak = FoldPeak(buf.data(), size_t(n) * info.channels, info.peak);
        if (!out.WriteFrames(buf.data(), n))
            break;
    }
    stroke.EndRead();
    if (out.Commit())
        return true;
    info.error = out.GetErrorText();
    return false;
}

}  // namespace NAudio
