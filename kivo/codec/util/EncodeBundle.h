#pragma once
// An encode into one sample file. The file is written beside the target as "<target>.tmp"
// and renamed over the target only when everything worked, so a failed or cancelled
// encode leaves an existing target as it was.

#include <cstdint>
#include <functional>
#include <memory>

#include "kivo/codec/util/EncodeMultiThreaded.h"
#include "kivo/codec/util/OutputVaskFile.h"

namespace Kivo::Codec::Util {

struct SEncodeStats {
    uint32_t m_rawBytes = 0;
    // The bytes of the finished file's payload.
    uint32_t m_codedBytes = 0;
    double m_codedPercent = 0.0;
    double m_smallestRatio = 0.0;
    double m_largestRatio = 0.0;
    uint32_t m_orderCount = 0;
    double m_orders[16] = {};  // share of each order's blocks, percent
    uint32_t m_widthCount = 0;
    double m_widths[16] = {};  // share of the widths 1 to 15, percent
};

class CEncodeBundle : public CEncodeMultiThreaded {
public:
    CEncodeBundle(const CodecVersion& version, const wxString& outputPath, IProgress* progress,
                  INotifyEncode* notify);
    ~CEncodeBundle() override;

    // All zero once the statistics are gone (after a failed encode).
    void GetStats(SEncodeStats& stats) const;
    DUzoOutputVaskFile* GetOutputFile() override { return m_output.get(); }
    wxString GetTempPath() const { return TempPathOf(m_outputPath); }
    static wxString TempPathOf(const wxString& outputPath) { return outputPath + ".tmp"; }
    // Removes the temporary file a killed encode into outputPath left beside it (only that
    // name, and only a regular file); the next encode of the same file calls it first.
    static void RemoveLeftover(const wxString& outputPath);
    // Why the file could not be written ("cannot write X: No space left on device"); empty
    // when it was, or when the encode failed for another reason. Read once it has finished.
    const wxString& GetErrorText() const { return m_errorText; }
    // Runs on the finish job's thread once the file is in place, before the report: for
    // reading the new file back without holding up the event loop. Set before Start.
    void SetAfterFinish(std::function<void()> afterFinish) { m_afterFinish = std::move(afterFinish); }

protected:
    int32_t Prepare(VR1::SSmpFile& input) override;
    int32_t Finish() override;
    int32_t Cleanup(int32_t result) override;

private:
    // No coding thread writes to the output afterwards.
    void StopStreaming();

    // Names the output's failure in m_errorText.
    void FailOutput(int error);

    std::unique_ptr<DUzoOutputVaskFile> m_output;
    uint32_t m_fileBytes = 0;
    wxString m_errorText;
    std::function<void()> m_afterFinish;
};

}  // namespace Kivo::Codec::Util
