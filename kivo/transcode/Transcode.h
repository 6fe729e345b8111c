#pragma once
// One file's conversion: decoded into a record and its strokes, then encoded again in the
// target version. Everything here runs on the GUI thread.

#include <cstdint>
#include <memory>
#include <string>

#include <wx/string.h>

#include "kivo/codec/CodecTypes.h"
#include "kivo/codec/SmpFile.h"
#include "kivo/codec/util/DecodeBundle.h"
#include "kivo/codec/util/EncodeBundle.h"
#include "kivo/codec/util/EncodeItem.h"
#include "kivo/codec/util/EncodeNotify.h"

namespace Kivo::Transcode {

using Kivo::Codec::CodecVersion;
using Kivo::Codec::Util::SEncodeStats;

// The listener of a transcode.
class ITranscode {
public:
    // 0, or the status code of the first failure.
    virtual void OnTranscodeFinished(int32_t result, const SEncodeStats& stats) = 0;
    virtual void OnTranscodeProgress(uint32_t percent) = 0;
    virtual void OnTranscodeMessage(int32_t code, const wxString& text) = 0;

protected:
    ~ITranscode() = default;
};

// What every file of a transcode gets.
struct STranscodeSettings {
    int32_t m_appCode = 1;   // the kind of application that converts
    int32_t m_appBuild = 0;
    CodecVersion m_target;
};

// Status codes of a transcode.
enum ETranscodeStatus : int32_t {
    kTranscodeSucceeded = 0,
    kTranscodeFileError = 1,
    kTranscodeDecodeError = 2,
    kTranscodeEncodeError = 3,
    kTranscodeBusy = 4,
};

class CTranscode : public Kivo::Codec::Util::IProgress,
                   public Kivo::Codec::Util::INotifyEncode,
                   public Kivo::Codec::Util::INotifyDecode {
public:
    CTranscode(const STranscodeSettings& settings, const wxString& sourcePath, const wxString& targetPath,
               ITranscode* parent);
    ~CTranscode() override;
    CTranscode(const CTranscode&) = delete;
    CTranscode& operator=(const CTranscode&) = delete;

    // Starts the decode: 0, or a decode result code (the status text then tells it).
    int32_t Start();
    const wxString& GetStatusText() const { return m_statusText; }
    const CodecVersion& GetSourceVersion() const { return m_sourceVersion; }
    const wxString& GetTargetPath() const { return m_targetPath; }

    // No progress within a file.
    void OnPercent(uint32_t) override {}
    void OnText(const std::string&) override {}
    void OnDetail(const std::string&) override {}

    void OnDecodeFinished(int32_t result) override;
    void OnEncodeFinished(int32_t result) override;

private:
    // Tells the parent once.
    void Report(int32_t status);
    // The status text of a failed encode: the result and, when the file could not be
    // written, the file and the system's reason.
    void SetEncodeFailure(int32_t result);

    STranscodeSettings m_settings;
    wxString m_sourcePath;
    wxString m_targetPath;
    CodecVersion m_sourceVersion;
    ITranscode* m_parent;  // not owned
    std::unique_ptr<Kivo::Codec::VR1::SSmpFile> m_record;
    Kivo::Codec::Util::EncodeItemList m_items;
    std::unique_ptr<Kivo::Codec::Util::CDecodeBundle> m_decoder;
    std::unique_ptr<Kivo::Codec::Util::CEncodeBundle> m_encoder;
    wxString m_statusText = "Unknown";
    SEncodeStats m_stats;
    bool m_reported = false;
};

}  // namespace Kivo::Transcode
