/*
 * Turns plain stroke descriptions into the map, settings and gated streams of an encode, and
 * supplies a hand-fired timer and a container output that fails on request. A test fills an
 * SInput, starts its runner on the hand clock and calls Fire where a real timer would expire.
 * Outputs made while the faults are installed read the shared SFaults at each call, so a change to
 * it reaches outputs that are already open.
 */
#include "EncodeTestUtil.h"

namespace EncodeTest {

std::unique_ptr<Kivo::ITimer> CHandClock::CreateTimer(std::function<void()> onTimer)
{
    auto timer = std::make_unique<STimer>(*this, std::move(onTimer));
    // The clock keeps a plain pointer while the caller owns the timer; the timer's destructor
    // clears the pointer if it is still the current one.
    m_current = timer.get();
    return timer;
}

void CHandClock::Fire()
{
    ASSERT_TRUE(Running());
    // Cleared before the call, so a callback that starts the timer again leaves it running.
    m_current->m_running = false;
    m_current->m_onTimer();
}

void MakeInput(const std::vector<CodecTest::SStrokeInput>& strokes, SInput& out)
{
    // Keys step by 5 and a zone reaches 2 to either side, so zones adjoin without overlap: 28 to
    // 32, then 33 to 37.
    int key = 30;
    for (const auto& s : strokes) {
        VR1::SMapZone z(key);
        z.m_topNote = key + 2;
        z.m_btmNote = key - 2;
        z.m_strokeCount = 1;
        out.file.m_map.AddZone(z);
        VR1::SMapStroke ms;
        ms.m_strokeId = s.id;
        out.file.m_map.AddStroke(ms);
        key += 5;

        auto* stream = new CGatedStream;
        stream->m_raise = s.raise;
        int32_t peak = 0;
        for (int32_t v : s.samples) {
            stream->Push(v);
            // Widened to 64 bits because the magnitude of INT32_MIN does not fit in 32. The peak
            // keeps its sign, and the first of two equal magnitudes wins.
            if (std::abs(int64_t(v)) > std::abs(int64_t(peak)))
                peak = v;
        }
        SSmpInfo& info = stream->Info();
        info.sampleRate = s.rate;
        info.channels = s.channels;
        info.bits = s.bits;
        info.start = s.start;
        info.loopStart = s.loopStart;
        // A negative end stands for the full sample count.
        info.end = s.end < 0 ? static_cast<int32_t>(s.samples.size()) : s.end;
        info.level = info.peak = peak;
        stream->SetPosition(0);
        auto* settings = new VR1::SStrokeSettings;
        settings->m_strokeId = s.id;
        settings->m_loopEnabled = s.looped;
        settings->m_detune = s.detune;
        settings->m_gain = s.gain;
        out.items.push_back(std::make_unique<SEncodeItem>(settings, stream, true));
        out.streams.push_back(stream);
    }
    out.file.CreateCategory();
}

namespace {
class CFaultyOutput : public IContainerOutput {
public:
    CFaultyOutput(std::unique_ptr<IContainerOutput> inner, SFaults& faults)
        : m_inner(std::move(inner)), m_faults(faults)
    {
    }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    bool Seek(int64_t position) override { return !m_faults.failSeek && m_inner->Seek(position); }
    bool Write(const uint8_t* bytes, size_t count) override
    {
        // Zero is never counted down further, so once reached, later writes fail too. With 2, two
        // writes pass and the third fails; a negative value never fails.
        if (m_faults.failWriteAfter == 0)
            return false;
        if (m_faults.failWriteAfter > 0)
            --m_faults.failWriteAfter;
        return m_inner->Write(bytes, count);
    }
    // The inner output is closed first, so the file is released even when a failure is reported.
    bool Close() override { return m_inner->Close() && !m_faults.failClose; }

private:
    std::unique_ptr<IContainerOutput> m_inner;
    SFaults& m_faults;
};
}  // namespace

CScopedContainerOutputFactory* InstallFaults(SFaults& faults)
{
    // The faults are captured by reference and must outlive the factory and its outputs.
    return new CScopedContainerOutputFactory([&faults](const wxString& path, Kivo::FileStream::CMetaData& meta) {
        return std::unique_ptr<IContainerOutput>(
            std::make_unique<CFaultyOutput>(CreateFileContainerOutput(path, meta), faults));
    });
}

void WriteSampleFile(const std::string& path, const std::vector<uint8_t>& payload, int32_t contentVersion)
{
    DUzoOutputVaskFile out(wxString::FromUTF8(path), "vsmp", contentVersion, 0);
    ASSERT_TRUE(out.IsOpen()) << path;
    out.WriteBytes(payload.data(), payload.size());
    ASSERT_TRUE(out.Close()) << path;
}

}  // namespace EncodeTest
