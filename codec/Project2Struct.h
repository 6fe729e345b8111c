#pragma once
// Turns a project into encoder input: one sample-file record and, per playable stroke,
// its stroke settings and its rendering in memory. GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/MediaPath.h"
#include "codec/EncodeInput.h"
#include "kivo/codec/CodecTypes.h"
#include "kivo/codec/SmpFile.h"
#include "kivo/codec/util/EncodeItem.h"
#include "kivo/codec/util/EncodeNotify.h"

namespace NAudio {
class CStrokeCache;
}
namespace Project {
class CProject;
class CStroke;
class CZone;
}  // namespace Project

namespace Codec {

class EncodeOutputNames;

// The media files a deferred conversion's strokes read, to be checked before anything is
// encoded: each file's header is read once. Holds only path numbers, so it may be run on
// any thread but the audio thread while the conversion's owner goes on.
class CMediaCheck {
public:
    void Add(uint32_t strokeId, NAudio::TMediaPathId path) { m_strokes.push_back({strokeId, path}); }
    bool IsEmpty() const { return m_strokes.empty(); }
    // Empty when every file can be read; else the failure of the first stroke (in the
    // conversion's order) whose file cannot.
    std::string Run() const;

private:
    struct SStroke {
        uint32_t strokeId;
        NAudio::TMediaPathId path;
    };
    std::vector<SStroke> m_strokes;
};

using SEncodeItem = Kivo::Codec::Util::SEncodeItem;
using EncodeItemList = Kivo::Codec::Util::EncodeItemList;

class CProject2Struct {
public:
    // The stroke cache strokes are rendered from; null for the process's cache.
    CProject2Struct(const Kivo::Codec::CodecVersion& version, const Project::CProject& project,
                    Kivo::Codec::Util::IProgress* progress, NAudio::CStrokeCache* cache = nullptr);
    virtual ~CProject2Struct();
    CProject2Struct(const CProject2Struct&) = delete;
    CProject2Struct& operator=(const CProject2Struct&) = delete;

    // 0, or 1 when cancelled (the items made so far stay). A stroke that does not render
    // or a gain of 0 or below throws CConvertError, and no item is left.
    int32_t Convert(const EncodeOutputNames& names);
    // Seen before the next stroke.
    void Cancel() { m_cancel = true; }
    // Each stroke's chain is built, its media loaded and the stroke rendered by the encode
    // job that codes it, from a snapshot of the project's values taken here, and dropped
    // when it is coded; otherwise Convert renders them all. Convert then only reads each
    // media file's header (an unreadable one fails as before) and uses no stroke cache.
    void SetDeferredRendering(bool deferred) { m_deferred = deferred; }
    // With deferred rendering: Convert reads no media file at all and leaves the check of
    // the headers to the caller (TakeMediaCheck), e.g. for a worker thread.
    void SetMediaCheckLater(bool later) { m_checkLater = later; }
    // The check Convert left (empty when it checked the media itself); taken once.
    std::shared_ptr<const CMediaCheck> TakeMediaCheck();

    Kivo::Codec::VR1::SSmpFile& GetSmpFile() { return *m_smpFile; }
    EncodeItemList& GetItems() { return m_items; }

private:
    void FillMap();
    void FillPreset();
    void FillCategory();
    int32_t CreateStrokeInputs(size_t total);
    // Shares the media ranges and, unless the caller checks later, checks the media files.
    int32_t FinishStrokeInputs(int32_t result);
    SEncodeItem* CreateItem(const Project::CZone& zone, const Project::CStroke& stroke);
    void ShareMediaRanges();

    const Project::CProject& m_project;
    Kivo::Codec::Util::IProgress* m_progress;
    NAudio::CStrokeCache* m_cache;
    bool m_cancel = false;
    bool m_deferred = false;
    bool m_checkLater = false;
    Kivo::Codec::CodecVersion m_version;
    std::unique_ptr<Kivo::Codec::VR1::SSmpFile> m_smpFile;
    EncodeItemList m_items;
    std::unique_ptr<CEncodeInput> CreateDeferredInput(const Project::CStroke& stroke);

    // A deferred input made by CreateStrokeInputs, until its media range is settled.
    struct SDeferred {
        CEncodeInput* input;
        uint32_t file;  // the media file's absolute path, as its number
        SFrameRange asked;
    };
    std::vector<SDeferred> m_deferredInputs;
    // The media of every deferred stroke, in order; run by Convert unless checked later.
    std::shared_ptr<CMediaCheck> m_mediaCheck;
};

}  // namespace Codec
