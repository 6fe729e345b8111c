/*
 * Writes a threaded encode to disk through a temporary file. Prepare opens it and lets the coder
 * stream strokes into it; Finish completes, closes and renames it once the strokes are coded. A
 * failure in either leads to Cleanup, which drops the output and the temporary file. No lock
 * guards m_errorText or m_fileBytes, which Finish sets on the finish job's thread, so they are to
 * be read after the report.
 */
#include "kivo/codec/util/EncodeBundle.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

#include "kivo/codec/Encode.h"
#include "kivo/codec/SmpFile.h"
#include "kivo/codec/util/EncodeResult.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::Codec::Util {

namespace {
// Each of the first min(count, 16) counters as a percent of their sum.
uint32_t Shares(const std::vector<int32_t>& counts, double* shares)
{
    const size_t n = std::min<size_t>(counts.size(), 16);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += counts[i];
    // Counters 1, 3 and 4 give 12.5, 37.5 and 50. A sum of 0 gives zeros instead of a division by
    // zero.
    for (size_t i = 0; i < n; ++i)
        shares[i] = sum > 0.0 ? counts[i] * 100.0 / sum : 0.0;
    return static_cast<uint32_t>(counts.size());
}
}  // namespace

CEncodeBundle::CEncodeBundle(const CodecVersion& version, const wxString& outputPath, IProgress* progress,
                             INotifyEncode* notify)
    : CEncodeMultiThreaded(version, outputPath, progress, notify)
{
}

// The base destructor waits for the jobs too, but only after m_output is destroyed and Finish can
// no longer be dispatched to this class, so the wait has to come first here.
CEncodeBundle::~CEncodeBundle()
{
    // Strokes still being coded and a finish under way end before the file they belong to goes.
    AbandonJobs();
    StopStreaming();
    if (m_output) {
        m_output.reset();
        Kivo::FileSystem::RemoveFile(GetTempPath());
    }
}

void CEncodeBundle::RemoveLeftover(const wxString& outputPath)
{
    struct stat st {};
    const wxString temp = TempPathOf(outputPath);
    // lstat does not follow links, so a symbolic link of that name is not a regular file and
    // stays.
    if (::lstat(temp.fn_str(), &st) == 0 && S_ISREG(st.st_mode))
        Kivo::FileSystem::RemoveFile(temp);
}

int32_t CEncodeBundle::Prepare(VR1::SSmpFile& input)
{
    // A decoded file without a category section encodes with the defaults.
    const VR1::SCategory defaults;
    const VR1::SCategory& category = input.m_category ? *input.m_category : defaults;
    // Category 3 with subcategory 5 gives 0x30005; the mask keeps a larger subcategory out of the
    // upper bits.
    const int32_t code = (category.m_category << 16) | (category.m_subCategory & 0xFF);
    const int32_t contentVersion = m_version.GetContentVersion(input.m_revision);
    m_fileBytes = 0;
    m_errorText.clear();
    RemoveLeftover(m_outputPath);
    m_output = std::make_unique<DUzoOutputVaskFile>(GetTempPath(), "vsmp", contentVersion, code);
    if (!m_output->IsOpen()) {
        FailOutput(m_output->GetSystemError());
        return kEncodeOpenFailed;
    }
    try {
        GetEncoder()->BuildHeaderSections(input);
        // Strokes go to the file as they are coded, in the file's order.
        if (auto* coder = dynamic_cast<VR1::CEncode*>(GetEncoder()))
            coder->StreamTo(*m_output);
    } catch (CSmpEncode::EException e) {
        return EncodeExceptionResult(e);
    } catch (...) {
        return kEncodeFailed;
    }
    return kEncodeSucceeded;
}

int32_t CEncodeBundle::Finish()
{
    if (!m_output || !GetEncoder())
        return kEncodeFailed;
    // An exception leaving this method would skip the finish thread's Leave, and Abandon would
    // wait for a count that does not fall.
    try {
        GetEncoder()->Finish(*m_output);
    } catch (CSmpEncode::EException e) {
        return EncodeExceptionResult(e);
    } catch (...) {
        return kEncodeFailed;
    }
    m_fileBytes = static_cast<uint32_t>(m_output->Flush());
    const bool written = m_output->Close();
    // The error is read before the reset destroys the object that holds it.
    const int error = m_output->GetSystemError();
    m_output.reset();
    if (!written) {
        FailOutput(error);
        return kEncodeFailed;
    }
    wxString reason;
    if (!Kivo::FileSystem::ReplaceWithFile(GetTempPath(), m_outputPath, &reason)) {
        m_errorText = reason;
        return kEncodeFailed;
    }
    // Without a finish thread OnAllJobsDone calls Finish itself, and this callback then runs on
    // the event-loop thread.
    if (m_afterFinish)
        m_afterFinish();
    return kEncodeSucceeded;
}

void CEncodeBundle::FailOutput(int error)
{
    m_errorText = "cannot write " + m_outputPath + ": " + Kivo::FileSystem::SystemErrorText(error != 0 ? error : EIO);
}

int32_t CEncodeBundle::Cleanup(int32_t result)
{
    // The coder was given the output by reference, so it has to stop using it before the reset.
    StopStreaming();
    m_output.reset();
    if (result != kEncodeSucceeded)
        Kivo::FileSystem::RemoveFile(GetTempPath());
    return result;
}

void CEncodeBundle::StopStreaming()
{
    if (auto* coder = dynamic_cast<VR1::CEncode*>(GetEncoder()))
        coder->StopStreaming();
}

void CEncodeBundle::GetStats(SEncodeStats& stats) const
{
    stats = SEncodeStats{};
    const CProgressEx* progress = GetProgress();
    if (!progress)
        return;
    stats.m_rawBytes = static_cast<uint32_t>(progress->GetRawBytes());
    // The coder's own coded-byte count depends on which stroke ended last.
    stats.m_codedBytes = m_fileBytes;
    // The product is taken in 64 bits so that it cannot overflow, and the integer division drops
    // the fraction: 1000 of 3000 bytes gives 33.0.
    stats.m_codedPercent =
        stats.m_rawBytes == 0 ? 0.0 : static_cast<double>(uint64_t(m_fileBytes) * 100 / stats.m_rawBytes);
    progress->GetRatioRange(stats.m_smallestRatio, stats.m_largestRatio);
    stats.m_orderCount = Shares(progress->GetOrderHistogram(), stats.m_orders);
    stats.m_widthCount = Shares(progress->GetWidthHistogram(), stats.m_widths);
}

}  // namespace Kivo::Codec::Util
