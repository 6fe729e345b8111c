#pragma once
// Turns a project into encoder input: one sample-file record and, per playable stroke,
// its stroke settings and its rendering in memory. GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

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

    Kivo::Codec::VR1::SSmpFile& GetSmpFile() { return *m_smpFile; }
    EncodeItemList& GetItems() { return m_items; }

private:
    void FillMap();
    void FillPreset();
    void FillCategory();
    int32_t CreateStrokeInputs(size_t total);
    SEncodeItem* CreateItem(const Project::CZone& zone, const Project::CStroke& stroke);
    void ShareMediaRanges();

    const Project::CProject& m_project;
    Kivo::Codec::Util::IProgress* m_progress;
    NAudio::CStrokeCache* m_cache;
    bool m_cancel = false;
    bool m_deferred = false;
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
    // Media files already probed in this conversion: path number -> status.
    std::map<uint32_t, int> m_probed;
};

}  // namespace Codec
