#pragma once
// Turns a project into encoder input: one sample-file record and, per playable stroke,
// its stroke settings and its rendering in memory. GUI thread.

#include <cstdint>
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
    // Each stroke is rendered by the encode job that codes it, from a private copy of the
    // cached stroke, and dropped when it is coded; otherwise Convert renders them all.
    // The copies let go of their media until their job reads it, and strokes of a cache
    // given to the constructor are taken out of it.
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
    // Deferred copies made by CreateStrokeInputs, until their media ranges are settled.
    std::vector<std::shared_ptr<NAudio::CAStroke>> m_closed;
};

}  // namespace Codec
