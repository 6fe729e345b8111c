/*
 * Turns an open project into the structure an encoder writes, plus one encode item per playable
 * stroke. Convert fills the map, preset and category first, then walks the strokes and gives each
 * its settings and its sample input. An input is either rendered at once through a stroke cache or
 * deferred, in which case it holds a snapshot and a media range and renders when the encoder
 * acquires it. Deferred inputs also record their media in a check, which runs after the last
 * stroke or is handed to the caller. Values the encode cannot take end the conversion with
 * CConvertError.
 */
#include "codec/Project2Struct.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "audio/ProjectAudio.h"
#include "audio/RenderSettings.h"
#include "audio/MediaBuffer.h"
#include "audio/MediaSource.h"
#include "audio/VectorMedia.h"
#include "codec/EncodeOutputNames.h"
#include "project/Note.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/Zone.h"
#include "src/framework/AppIdentity.h"
#include "tumo/NameHash.h"

namespace Codec {

using namespace Kivo::Codec::VR1;

namespace {

// 20 log10 of a linear gain; a gain of 0 or below has no level and is refused.
double GainToDb(double gain, const std::string& owner)
{
    // Written as a negated test so that NaN is refused along with 0 and negative gains. A gain of
    // 0.5 gives about -6.02 dB.
    if (!(gain > 0.0))
        throw CConvertError("The gain of " + owner + " is 0 or below");
    return 20.0 * std::log10(gain);
}

std::string StrokeName(const Project::CStroke& stroke)
{
    return "stroke " + std::to_string(stroke.GetId());
}

// Drops the fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2.
int32_t Int(const Project::CParamValue& value)
{
    return static_cast<int32_t>(value.GetNumber());
}

// Flags compare with 0; a NaN counts as set.
bool Flag(const Project::CParamValue& value)
{
    return value.GetNumber() != 0.0;
}

// Text that does not convert comes back empty as a whole, never partly converted.
std::string ToWindows1252(const wxString& text)
{
    std::string out;
    if (!Tumo::WideToWindows1252(text.ToStdWstring(), out))
        out.clear();
    return out;
}

// Renders the cached stroke into encoder input now, with the encoder's settings.
std::unique_ptr<CEncodeInput> LoadInput(const std::shared_ptr<NAudio::CAStroke>& audio)
{
    // The cached stroke serves players too: give their settings back afterwards.
    const NAudio::SRenderSettings previous = audio->GetRenderSettings();
    audio->SetRenderSettings(NAudio::SRenderSettings::Encoder());
    std::unique_ptr<CEncodeInput> input;
    try {
        // The constructor reads the whole rendering into memory, so restoring the settings
        // afterwards cannot change the samples.
        input = std::make_unique<CEncodeInput>(audio);
    } catch (...) {
        audio->SetRenderSettings(previous);
        throw;
    }
    audio->SetRenderSettings(previous);
    return input;
}

}  // namespace

// Stops at the first stroke, in the order added, whose media fails and returns its message; an
// empty string means that all of them passed.
std::string CMediaCheck::Run() const
{
    // Path number -> status: a file that several strokes cut from is read once.
    std::map<NAudio::TMediaPathId, int> probed;
    for (const SStroke& s : m_strokes) {
        auto [probe, added] = probed.try_emplace(s.path, 0);
        if (added)
            probe->second = NAudio::ProbeMediaStatus(NAudio::GetMediaPathText(s.path));
        // Without its media the stroke renders nothing: never encode it as silence.
        if (probe->second != 0)
            return "The media of stroke " + std::to_string(s.strokeId) + " could not be read";
    }
    return std::string();
}

CProject2Struct::CProject2Struct(const Kivo::Codec::CodecVersion& version, const Project::CProject& project,
                                 Kivo::Codec::Util::IProgress* progress, NAudio::CStrokeCache* cache)
    : m_project(project),
      m_progress(progress),
      m_cache(cache),
      m_version(version),
      m_smpFile(std::make_unique<SSmpFile>())
{
}

CProject2Struct::~CProject2Struct()
{
    m_items.clear();
    m_smpFile.reset();
}

// Returns 0 when all strokes were handled and 1 when cancelled. FillMap has to run before
// CreateStrokeInputs, because the number of strokes in the map is the total that progress is
// measured against.
int32_t CProject2Struct::Convert(const EncodeOutputNames& names)
{
    SSmpFile& file = *m_smpFile;
    file.m_appVersion = GetAppIdentity().GetVersion();
    file.m_appBuild = static_cast<uint32_t>(GetAppIdentity().GetBuild());
    if (m_version.format >= 2 && m_version.format <= 4) {
        file.m_mainName = names.GetMainName();
        file.m_subName = names.GetSubName();
        file.m_auxName = names.GetAuxName();
        file.m_flags &= ~1;
        file.m_revision = static_cast<int32_t>(names.GetVersionMinor());
    }
    FillMap();
    // Format 3 up to revision 10 gets no preset at all.
    if (!(m_version.format == 3 && m_version.revision <= 10))
        FillPreset();
    FillCategory();
    try {
        return CreateStrokeInputs(file.m_map.m_strokes.size());
    } catch (...) {
        // The deferred list holds bare pointers to inputs that the items own, so it is emptied
        // before the items go.
        m_deferredInputs.clear();
        m_items.clear();
        throw;
    }
}

void CProject2Struct::FillMap()
{
    SMap& map = m_smpFile->m_map;
    map.m_detune = m_project.GetDetune();
    // Only the instrument gain is capped: a gain of 4, about 12.04 dB, is stored as roughly 9 dB.
    // Key and stroke gains pass through uncapped.
    map.m_gain = std::min(GainToDb(m_project.GetGain(), "the instrument"), 9.00000021183401);
    for (auto it = m_project.NoteBegin(); it != m_project.NoteEnd(); ++it) {
        const int32_t key = (*it)->GetKey();
        // The key indexes the per-key tables below, so notes outside 0..127 are skipped.
        if (key < 0 || key > 127)
            continue;
        map.m_keyDetune[key] = Int((*it)->GetParam(Project::kNoteDetune));
        map.m_keyGain[key] = GainToDb(m_project.GetKeyGain(key), "key " + std::to_string(key));
    }
    const bool zoneModes = m_version.format >= 2 && m_version.format <= 4;
    for (auto z = m_project.GetZoneBegin(); z != m_project.GetZoneEnd(); ++z) {
        const Project::CZone& zone = **z;
        if (!Flag(zone.GetParam(Project::kZoneIsEnabled)))
            continue;
        SMapZone entry(Int(zone.GetParam(Project::kZoneRootKey)));
        entry.m_topNote = Int(zone.GetParam(Project::kZoneTopNote));
        entry.m_btmNote = Int(zone.GetParam(Project::kZoneBtmNote));
        const int32_t mode = Int(zone.GetParam(Project::kZoneZoneMode));
        // An unknown mode becomes 0. For other formats the entry keeps the mode it was constructed
        // with.
        if (zoneModes)
            entry.m_zoneMode = (mode == 1 || mode == 2) ? mode : 0;
        entry.m_zonePlayback = Int(zone.GetParam(Project::kZoneZonePlayback)) == 1 ? 1 : 0;
        entry.m_isOneShot = Flag(zone.GetParam(Project::kZoneIsOneShot)) ? 1 : 0;
        map.AddZone(entry);
        for (auto s = zone.StrokeBegin(); s != zone.StrokeEnd(); ++s) {
            const Project::CStroke& stroke = **s;
            if (!m_project.IsStrokePlayable(stroke.GetId()))
                continue;
            SMapStroke ms;
            ms.m_strokeId = stroke.GetId();
            ms.m_gain = GainToDb(stroke.GetParam(Project::kStrokeGain).GetNumber(), StrokeName(stroke));
            ms.m_detune = Int(stroke.GetParam(Project::kStrokeDetune));
            ms.m_relStrength = Int(stroke.GetParam(Project::kStrokeRelStrength));
            ms.m_velocityMin = Int(stroke.GetParam(Project::kStrokeVelocityMin));
            ms.m_velocityMax = Int(stroke.GetParam(Project::kStrokeVelocityMax));
            map.AddStroke(ms);  // counts it in the last zone
        }
    }
}

// Translates the project's preset into the numbered parameters, then derives the summary and
// details from them. With dynamics off, formats other than 1 and 2 take each preset value from the
// defaults and ignore what the project stores.
void CProject2Struct::FillPreset()
{
    static const int32_t kDecayCodes[8] = {59, 72, 83, 96, 104, 0, 127, 0};
    // Two tables of six in one: entries 0..5 feed p[12] and entries 6..11 feed p[16], both chosen
    // by velTimbre.
    static const int32_t kTimbre[12] = {127, 74, 62, 50, 38, 25, 0, -35, -38, -41, -44, -47};
    SPreset& preset = m_smpFile->CreatePreset();
    const bool dynamics = m_project.GetInstrumentParam(Project::kInstCategoryDynamicsEnable) != 0.0;
    const bool defaults = !dynamics && m_version.format != 1 && m_version.format != 2;
    const Project::CEmbeddedPreset& source = m_project.GetPreset();
    auto value = [&](int32_t id) { return Int(defaults ? source.GetDefault(id) : source.GetParam(id)); };
    // The project's bounds keep these in 0..5; clamp so a bad file cannot index outside.
    const int32_t decay = std::clamp(value(Project::kPresetDecay), 0, 5);
    const int32_t release = value(Project::kPresetRelease);
    const int32_t velAmpl = value(Project::kPresetVelAmpl);
    const int32_t velTimbre = std::clamp(value(Project::kPresetVelTimbre), 0, 5);
    const int32_t fltSlope = value(Project::kPresetFltSlope);
    const int32_t phaseVar = value(Project::kPresetPhaseVar);
    const int32_t rndStart = value(Project::kPresetRndStart);
    const int32_t fltKbt = value(Project::kPresetFltKBT);
    (void)value(Project::kPresetVoiceMode);

    auto& p = preset.m_params;
    p[0] = 0;
    p[1] = kDecayCodes[decay];
    // The last decay step has code 0 in p[1] and is told apart by 127 here.
    p[2] = decay == 5 ? 127 : 0;
    p[3] = release;
    // Scales 0..3 to 0..127, rounding up: 1 gives 129 / 3 = 43, 2 gives 256 / 3 = 85 and 3 gives
    // 127.
    p[4] = static_cast<int32_t>((static_cast<uint32_t>(velAmpl) * 127u + 2u) / 3u);
    // For format 4 these five keep the values they had from CreatePreset.
    if (m_version.format != 4)
        for (int i = 5; i <= 9; ++i)
            p[i] = 0;
    p[10] = 0;
    p[11] = fltSlope + 1;
    p[12] = kTimbre[velTimbre];
    p[13] = 0;
    p[14] = fltKbt;
    p[15] = 0;
    // The table's negative entries turn positive and the division truncates: velTimbre 1 gives -35
    // * -127 / 60 = 74, and 5 gives 99.
    p[16] = kTimbre[6 + velTimbre] * -127 / 60;
    p[17] = p[18] = 0;
    p[19] = 64;
    p[20] = p[21] = 0;
    p[22] = phaseVar;
    p[23] = rndStart;
    Kivo::Product::PresetSettings::DeriveSummary(p, preset.m_summary);
    // Set after DeriveSummary, which is handed the whole summary and could otherwise overwrite the
    // flag.
    preset.m_summary[3] = dynamics ? 1 : 0;
    Kivo::Product::PresetSettings::DeriveDetails(p, preset.m_details);
}

void CProject2Struct::FillCategory()
{
    SCategory& category = m_smpFile->CreateCategory();
    category.m_category = m_project.GetCategory();
    // The narrowing casts keep only the low eight bits.
    category.m_subCategory = static_cast<uint8_t>(m_project.GetSubCategory());
    category.m_timbre = static_cast<uint8_t>(m_project.GetCategoryTimbre());
    category.m_envelope = static_cast<uint8_t>(m_project.GetCategoryEnvelope());
    category.m_motion = m_project.GetCategoryMotion();
    // The instrument's 8-bit encoding, whatever the process locale.
    category.m_origin = ToWindows1252(m_project.GetCategoryOrigin());
    category.m_production = ToWindows1252(m_project.GetCategoryProduction());
}

// Cancellation is looked at before each stroke, so a stroke already begun is finished. The items
// made so far stay in m_items, and the finishing step runs in both cases.
int32_t CProject2Struct::CreateStrokeInputs(size_t total)
{
    m_items.clear();
    m_items.reserve(total);
    m_deferredInputs.clear();
    m_mediaCheck = std::make_shared<CMediaCheck>();
    size_t counter = 0;
    for (auto z = m_project.GetZoneBegin(); z != m_project.GetZoneEnd(); ++z) {
        for (auto s = (*z)->StrokeBegin(); s != (*z)->StrokeEnd(); ++s) {
            if (m_cancel)
                return FinishStrokeInputs(1);
            if (!m_project.IsStrokePlayable((*s)->GetId()))
                continue;
            std::unique_ptr<SEncodeItem> item(CreateItem(**z, **s));
            m_items.push_back(std::move(item));
            ++counter;
            // An empty map would make this a division by zero. The percentage rounds down: 3 of 8
            // strokes report 37.
            if (m_progress && total != 0)
                m_progress->OnPercent(static_cast<uint32_t>(counter * 100 / total));
        }
    }
    return FinishStrokeInputs(0);
}

// Settles the media ranges, then runs the check here unless m_checkLater leaves it for
// TakeMediaCheck. Only deferred inputs add to the check, so it passes trivially when the strokes
// were rendered at once. A failure throws even after a cancel.
int32_t CProject2Struct::FinishStrokeInputs(int32_t result)
{
    ShareMediaRanges();
    if (!m_checkLater) {
        const std::string failure = m_mediaCheck->Run();
        m_mediaCheck.reset();
        if (!failure.empty())
            throw CConvertError(failure);
    }
    return result;
}

// Hands the check over and leaves the member null, so a second call returns null.
std::shared_ptr<const CMediaCheck> CProject2Struct::TakeMediaCheck()
{
    std::shared_ptr<const CMediaCheck> check = std::move(m_mediaCheck);
    m_mediaCheck.reset();
    return check;
}

// Two passes: the first merges the ranges asked of each file, the second gives each input the
// merged one. Strokes asking for frames 100 to 500 and 300 to 900 of one file both load 100 to
// 900.
void CProject2Struct::ShareMediaRanges()
{
    // Read through the cache, every stroke of one file would see all the frames any of
    // them asked for (the buffer grows to cover them): each job loads that span.
    std::map<uint32_t, SFrameRange> spans;
    for (const SDeferred& d : m_deferredInputs) {
        // An empty range must not stretch the span toward its own bounds. Its input still receives
        // the file's span if another stroke asked for one, and otherwise keeps its own range.
        if (d.asked.IsEmpty())
            continue;
        auto [it, added] = spans.try_emplace(d.file, d.asked);
        if (!added) {
            it->second.first = std::min(it->second.first, d.asked.first);
            it->second.end = std::max(it->second.end, d.asked.end);
        }
    }
    for (const SDeferred& d : m_deferredInputs) {
        auto it = spans.find(d.file);
        if (it != spans.end())
            d.input->SetMediaRange(it->second);
    }
    // The pointers are borrowed and have no use once the ranges are set.
    m_deferredInputs.clear();
}

// Renders nothing yet: it takes a snapshot of the stroke, notes the media for the check and works
// out which frames the stroke needs. The caller owns the input; m_deferredInputs keeps a bare
// pointer until ShareMediaRanges has run.
std::unique_ptr<CEncodeInput> CProject2Struct::CreateDeferredInput(const Project::CStroke& stroke)
{
    auto snapshot = std::make_shared<const NAudio::CStrokeSnapshot>(m_project, stroke);
    const wxString& path = NAudio::GetMediaPathText(snapshot->GetMediaPathId());
    // The header is read after the last stroke (or by the caller), once per file.
    m_mediaCheck->Add(uint32_t(stroke.GetId()), snapshot->GetMediaPathId());
    const NAudio::CChangeAll all;
    const SFrameRange asked =
        NAudio::CVectorMedia::AskedRange(NAudio::SUpdate(*snapshot, all, snapshot->GetStrokeId()));
    auto input = std::make_unique<CEncodeInput>(snapshot, asked);
    m_deferredInputs.push_back({input.get(), NAudio::InternMediaPath(NAudio::AbsoluteMediaPath(path)), asked});
    return input;
}

// Returns a new item that the caller must own; CreateStrokeInputs wraps it in a unique_ptr at
// once.
SEncodeItem* CProject2Struct::CreateItem(const Project::CZone& zone, const Project::CStroke& stroke)
{
    std::unique_ptr<CEncodeInput> input;
    if (m_deferred) {
        input = CreateDeferredInput(stroke);
    } else {
        // A cache passed to the constructor takes precedence over the shared one.
        NAudio::CStrokeCache* cache = m_cache ? m_cache : NAudio::GetStrokeCache();
        if (!cache)
            throw CConvertError("No stroke cache to render " + StrokeName(stroke));
        std::shared_ptr<NAudio::CAStroke> audio = NAudio::LookupStroke(*cache, m_project, stroke);
        if (!audio)
            throw CConvertError(StrokeName(stroke) + " could not be rendered");
        input = LoadInput(audio);
    }

    auto settings = std::make_unique<SStrokeSettings>();
    settings->m_strokeId = stroke.GetId();
    const int32_t type = Int(stroke.GetParam(Project::kStrokeStrokeType));
    settings->m_strokeType = (type == 1 || type == 2) ? type : 0;
    settings->m_rootKey = Int(zone.GetParam(Project::kZoneRootKey));
    settings->m_detune = Int(stroke.GetParam(Project::kStrokeDetune));
    settings->m_gain =
        static_cast<float>(GainToDb(stroke.GetParam(Project::kStrokeGain).GetNumber(), StrokeName(stroke)));
    settings->m_loopEnabled = Flag(stroke.GetParam(Project::kStrokeLoopEnabled));
    settings->m_loopDecay = static_cast<float>(stroke.GetParam(Project::kStrokeLoopDecay).GetNumber());
    settings->m_loopDecayEnabled = Flag(stroke.GetParam(Project::kStrokeLoopDecayEnabled));
    // Rounds to the nearest whole number: 99.4 gives 99 and 99.5 gives 100.
    settings->m_attackLength = static_cast<int32_t>(stroke.GetParam(Project::kStrokeAttackLen).GetNumber() + 0.5);
    // Until this line unique_ptrs hold both objects, so a throw from GainToDb above frees them.
    return new SEncodeItem(settings.release(), input.release(), true);
}

}  // namespace Codec
