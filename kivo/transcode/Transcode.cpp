/*
 * Runs one conversion as a chain of callbacks: Start launches the decode, OnDecodeFinished adjusts
 * the record and launches the encode, and OnEncodeFinished passes the outcome to the parent. The
 * decoder is given the record and the item list to fill and the encoder then takes the same two,
 * so they must outlive both runners. A decode that cannot start is answered by Start's return
 * value, while later outcomes go through Report.
 */
#include "kivo/transcode/Transcode.h"

#include "kivo/codec/util/DecodeResult.h"
#include "kivo/codec/util/EncodeResult.h"

namespace Kivo::Transcode {

using namespace Kivo::Codec::Util;

CTranscode::CTranscode(const STranscodeSettings& settings, const wxString& sourcePath, const wxString& targetPath,
                       ITranscode* parent)
    : m_settings(settings), m_sourcePath(sourcePath), m_targetPath(targetPath), m_parent(parent)
{
}

CTranscode::~CTranscode()
{
    // The runners wait for their jobs, which use the items and the record.
    m_encoder.reset();
    m_decoder.reset();
    m_items.clear();
    m_record.reset();
}

int32_t CTranscode::Start()
{
    m_record = std::make_unique<Kivo::Codec::VR1::SSmpFile>();
    m_decoder = std::make_unique<CDecodeBundle>(m_sourcePath, this);
    const int32_t rc = m_decoder->Decode(*m_record, m_items);
    // Taken before the result is tested, so the source version is copied after a failed start too.
    m_sourceVersion = m_decoder->GetVersion();
    if (rc != kDecodeSucceeded)
        m_statusText = DecodeResultText(rc);
    return rc;
}

void CTranscode::OnDecodeFinished(int32_t result)
{
    if (result != kDecodeSucceeded) {
        m_statusText = DecodeResultText(result);
        Report(kTranscodeDecodeError);
        return;
    }
    m_record->m_noNormalize = static_cast<uint32_t>(m_settings.m_appCode);
    m_record->m_headerExtra = static_cast<uint32_t>(m_settings.m_appBuild);
    // The old file's meta record names the old file's size: the new file describes itself.
    m_record->m_meta.reset();
    m_encoder = std::make_unique<CEncodeBundle>(m_settings.m_target, m_targetPath, this, this);
    const int32_t rc = m_encoder->Start(*m_record, m_items);
    if (rc != kEncodeSucceeded) {
        SetEncodeFailure(rc);
        Report(kTranscodeEncodeError);
    }
}

void CTranscode::SetEncodeFailure(int32_t result)
{
    // A file that could not be written is named with the system's reason.
    const wxString written = m_encoder ? m_encoder->GetErrorText() : wxString();
    // Without a text from the encoder the result's own text stands alone, with no trailing colon.
    m_statusText = written.empty() ? EncodeResultText(result) : EncodeResultText(result) + ": " + written;
}

void CTranscode::OnEncodeFinished(int32_t result)
{
    // The counts must be fetched before Report hands them on, for a failure as well as a success.
    if (m_encoder)
        m_encoder->GetStats(m_stats);
    if (result == kEncodeSucceeded) {
        Report(kTranscodeSucceeded);
        return;
    }
    SetEncodeFailure(result);
    Report(kTranscodeEncodeError);
}

void CTranscode::Report(int32_t status)
{
    if (m_reported)
        return;
    // Set before the call, so a second finish that arrives during it is already dropped.
    m_reported = true;
    m_parent->OnTranscodeFinished(status, m_stats);
}

}  // namespace Kivo::Transcode
