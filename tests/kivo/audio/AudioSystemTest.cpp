/*
 * Tests the audio system and the stored stream specs on a null backend with scripted devices, so
 * no sound hardware is needed. Device references and direction specs name a device by index and
 * look the rest up in the audio system, so an SNullAudio must be in place before they are used.
 * Scripts and initialisation failures are set on the backend before SNullAudio takes it, as its
 * construction already initialises the system. Several StreamSpec tests send specs through a
 * configuration file and compare what comes back.
 */
#include <gtest/gtest.h>

#include <wx/fileconf.h>

#include "NullStreamFixture.h"
#include "tests/support/TestSupport.h"

using namespace Kivo::Audio;
using VaskTest::MakeSpec;
using VaskTest::SNullAudio;

namespace {

// Counts how often the backend is initialised and terminated.
class CCountingBackend : public CNullBackend {
public:
    int Initialize() override
    {
        ++inits;
        return CNullBackend::Initialize();
    }
    int Terminate() override
    {
        ++terms;
        return CNullBackend::Terminate();
    }
    int inits = 0, terms = 0;
};

// A configuration over a file in a scratch folder.
struct SConfig {
    // dir is declared first so that it exists when config takes its path and is still there when
    // config, destroyed first, writes its last changes.
    VaskTest::CScratchDir dir;
    wxFileConfig config{"vask", "vask", (dir / "audio.ini").string(), wxString(), wxCONFIG_USE_LOCAL_FILE};
};

}  // namespace

TEST(AudioSystem, DevicesAndProbesFollowTheScript)
{
    SNullAudio audio;
    CAudioSystem& sys = audio.System();
    EXPECT_TRUE(sys.IsInitialized());
    std::vector<wxString> names;
    for (const SDeviceRef& d : sys.Devices())
        names.push_back(d.GetName());
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "Null Duplex");
    const SDeviceRef duplex(0), mono16(4);
    EXPECT_EQ(duplex.GetHostApiName(), "Null");
    // The first argument of the probes is the direction: 0 is input, 1 is output.
    EXPECT_EQ(duplex.GetMaxChannels(0), 2);
    EXPECT_TRUE(duplex.HasChannels(1, 2));
    EXPECT_FALSE(duplex.HasChannels(1, 3));
    EXPECT_TRUE(duplex.SupportsFormat(0, kFormatInt24));
    EXPECT_FALSE(duplex.SupportsFormat(0, kFormatFloat32));
    EXPECT_TRUE(duplex.SupportsRate(1, 96000.0));
    EXPECT_FALSE(duplex.SupportsRate(1, 22050.0));
    EXPECT_FALSE(mono16.SupportsFormat(0, kFormatInt24));
    EXPECT_TRUE(mono16.SupportsFormat(0, kFormatInt16));
    EXPECT_FALSE(SDeviceRef(2).SupportsFormat(0, kFormatInt16));  // no input channels
}

// An empty device list still gives the loop one pass, with a reference to index 0 that is invalid
// and answers with empty names, no channels and no support.
TEST(AudioSystem, NoDeviceAtAllYieldsOneInvalidReference)
{
    auto backend = std::make_shared<CNullBackend>();
    backend->SetScript({"Null"}, {});
    SNullAudio audio(backend);
    std::vector<int> seen;
    for (const SDeviceRef& d : audio.System().Devices()) {
        seen.push_back(d.GetIndex());
        EXPECT_FALSE(d.IsValid());
        EXPECT_EQ(d.GetName(), "");
        EXPECT_EQ(d.GetHostApi(), kHostApiNotFound);
        EXPECT_EQ(d.GetHostApiName(), "");
        EXPECT_EQ(d.GetMaxChannels(0) + d.GetMaxChannels(1), 0);
        EXPECT_FALSE(d.SupportsFormat(1, kFormatInt16));
        EXPECT_FALSE(d.SupportsRate(1, 44100.0));
    }
    // Also proves that the loop body ran; with no pass at all its checks would succeed unseen.
    EXPECT_EQ(seen, std::vector<int>{0});
}

TEST(AudioSystem, CreateStreamFailuresGiveNoneWithTheError)
{
    // MakeSpec takes the input side first, then the output side and the rate; device -1 leaves a
    // side out. The forced case shows that an error from the backend's open is passed on
    // unchanged.
    const struct {
        const char* what;
        CStreamDuplexSpec spec;
        int open;  // forced open failure, 0 none
        int error;
        const char* text;
    } cases[] = {
        {"no devices", MakeSpec(-1, 1, kFormatInt16, -1), 0, kInvalidDevice, "Invalid device"},
        {"bad rate", MakeSpec(0, 2, kFormatInt16, 0, 2, kFormatInt16, 22050.0), 0, kInvalidSampleRate,
         "Invalid sample rate"},
        {"24-bit refused", MakeSpec(4, 2, kFormatInt24, -1), 0, kSampleFormatNotSupported,
         "Sample format not supported"},
        {"too many channels", MakeSpec(1, 2), 0, -9998, "Invalid number of channels"},
        {"forced", MakeSpec(), kBadIODeviceCombination, kBadIODeviceCombination,
         "Illegal combination of I/O devices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new system for each case keeps the last error and the forced failure from carrying
        // over; a failure code of 0 forces nothing.
        SNullAudio audio;
        audio.backend->SetFailure(CNullBackend::EOp::kOpen, c.open);
        EXPECT_EQ(audio.System().CreateStream(c.spec, nullptr, 0), nullptr);
        EXPECT_EQ(audio.System().GetLastError(), c.error);
        EXPECT_EQ(audio.System().GetLastErrorText(), c.text);
        EXPECT_EQ(audio.backend->GetOpenStreamCount(), 0);
    }
}

// A failed stream creation leaves the initialisation alone: the rescan and the exit still
// terminate what was initialised.
TEST(AudioSystem, FailedCreationKeepsInitialiseAndTerminateBalanced)
{
    auto backend = std::make_shared<CCountingBackend>();
    {
        // The inner block ends the system while the test still holds the backend, so the terminate
        // done at exit can be counted afterwards.
        SNullAudio audio(backend);
        EXPECT_EQ(audio.System().CreateStream(MakeSpec(-1, 1, kFormatInt16, -1), nullptr, 0), nullptr);
        EXPECT_EQ(audio.System().GetLastError(), kInvalidDevice);
        EXPECT_TRUE(audio.System().IsInitialized());
        // The rescan terminates once and initialises again: inits goes from 1 to 2, terms from 0
        // to 1, and the exit brings terms to 2. Success also clears the last error.
        audio.System().Reinitialize();
        EXPECT_EQ(backend->inits, 2);
        EXPECT_EQ(backend->terms, 1);
        EXPECT_EQ(audio.System().GetLastError(), 0);
    }
    EXPECT_EQ(backend->terms, 2);
}

TEST(AudioSystem, FailedInitialisationIsNotTerminated)
{
    auto backend = std::make_shared<CCountingBackend>();
    backend->SetFailure(CNullBackend::EOp::kInitialize, kInternalError);
    {
        SNullAudio audio(backend);
        EXPECT_FALSE(audio.System().IsInitialized());
        EXPECT_EQ(audio.System().GetLastError(), kInternalError);
        EXPECT_EQ(audio.System().GetLastErrorText(), "Internal PortAudio error");
        backend->SetFailure(CNullBackend::EOp::kInitialize, 0);
        // PortAudio wants a terminate only for a successful initialise. The first attempt failed,
        // so this rescan must not terminate; its own success is matched at the end of the block,
        // which makes terms 1.
        audio.System().Reinitialize();
        EXPECT_TRUE(audio.System().IsInitialized());
        EXPECT_EQ(backend->terms, 0);
    }
    EXPECT_EQ(backend->terms, 1);
}

TEST(StreamSpec, EveryKeyIsWrittenAndReadBack)
{
    SNullAudio audio;
    SConfig c;
    CStreamDuplexSpecList list;
    list.SetFramesPerBuffer(256);
    list.Add(MakeSpec(0, 2, kFormatInt24, 3, 1, kFormatInt16, 96000.0));
    // 0.25 differs from the default of 0.1, so reading it back proves that the key was used.
    list.Get(0).GetDirection(0).SetLatency(0.25);
    list.Save(c.config);
    // Devices are stored by name and host API, not by index, so they can be found again after the
    // device order changes. Formats are stored as their numeric code: 4 for 24-bit, 8 for 16-bit.
    const struct {
        const char* path;
        const char* value;
    } keys[] = {
        {"/Audio/Common/Rate", "96000"}, {"/Audio/Common/Buffer", "256"},
        {"/Audio/In/InCnt", "1"},        {"/Audio/Out/OutCnt", "1"},
        {"/Audio/In/Name_00", "Null Duplex"}, {"/Audio/In/API_00", "Null"},
        {"/Audio/In/Channels_00", "2"},  {"/Audio/In/Format_00", "4"},
        {"/Audio/In/LatencyTime_00", "0.25"}, {"/Audio/Out/Name_00", "Null Mono Out"},
        {"/Audio/Out/Format_00", "8"},
    };
    for (const auto& k : keys) {
        wxString v;
        EXPECT_TRUE(c.config.Read(k.path, &v)) << k.path;
        EXPECT_EQ(v, k.value) << k.path;
    }
    CStreamDuplexSpecList back;
    back.Load(c.config);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetSampleRate(), 96000.0);
    EXPECT_EQ(back.GetFramesPerBuffer(), 256);
    const CStreamDuplexSpec& s = back.Get(0);
    EXPECT_EQ(s.GetSampleRate(), 96000.0);
    // The buffer size belongs to the list: 256 comes back there, while the loaded spec has 0. The
    // rate is given to both.
    EXPECT_EQ(s.GetFramesPerBuffer(), 0);
    EXPECT_EQ(s.GetDirection(0).GetDevice(), 0);
    EXPECT_EQ(s.GetDirection(0).GetChannels(), 2);
    EXPECT_EQ(s.GetDirection(0).GetSampleFormat(), kFormatInt24);
    EXPECT_DOUBLE_EQ(s.GetDirection(0).GetLatency(), 0.25);
    EXPECT_EQ(s.GetDirection(1).GetDevice(), 3);
    EXPECT_EQ(s.GetDirection(1).GetChannels(), 1);
}

TEST(StreamSpec, MissingKeysGiveTheDefaults)
{
    SNullAudio audio;
    SConfig c;
    CStreamDuplexSpecList list;
    // Added so that the count of 0 shows that Load empties the list.
    list.Add(CStreamDuplexSpec());
    list.Load(c.config);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetSampleRate(), 44100.0);
    EXPECT_EQ(list.GetFramesPerBuffer(), 0);
    SDirectionSpec d(1);
    // Starts from a real device, so -1 can only come from Load, which finds no entry numbered 3.
    d.SetDevice(0);
    d.Load(c.config, 3);
    EXPECT_EQ(d.GetDevice(), -1);  // "<no audio>" names no device
    EXPECT_EQ(d.GetChannels(), 1);
    EXPECT_EQ(d.GetSampleFormat(), kFormatInt16);
    EXPECT_DOUBLE_EQ(d.GetLatency(), 0.1);
}

TEST(StreamSpec, CountsGiveTheListShape)
{
    SNullAudio audio;
    // One input and one output make a single duplex spec. The other counts give a spec for each
    // device, inputs first: 2/1 gives three, with specs 0 and 1 for input and 2 for output.
    const struct {
        long in, out;
        int specs;
    } cases[] = {{1, 1, 1}, {1, 0, 1}, {2, 1, 3}, {0, 2, 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.in << "/" << k.out);
        SConfig c;
        for (int d = 0; d < 2; ++d) {
            const char* group = d ? "/Audio/Out/" : "/Audio/In/";
            c.config.SetPath(group);
            // Two entries go into both groups whatever the counts say, so the counts alone set the
            // number of specs.
            for (int i = 0; i < 2; ++i) {
                c.config.Write(FormatIndexedKey("Name", i), "Null Duplex");
                c.config.Write(FormatIndexedKey("API", i), "Null");
            }
        }
        c.config.Write("/Audio/In/InCnt", k.in);
        c.config.Write("/Audio/Out/OutCnt", k.out);
        CStreamDuplexSpecList list;
        list.Load(c.config);
        ASSERT_EQ(list.GetCount(), k.specs);
        if (k.in == 1 && k.out == 1) {
            EXPECT_EQ(list.Get(0).GetDirection(0).GetDevice(), 0);
            EXPECT_EQ(list.Get(0).GetDirection(1).GetDevice(), 0);
            continue;
        }
        for (int i = 0; i < k.specs; ++i) {
            // The side a spec does not use must have device -1 and no channels; for 2/1, i = 2 is
            // an output, so direction 0 is the empty one.
            const bool input = i < k.in;
            EXPECT_EQ(list.Get(i).GetDirection(input ? 0 : 1).GetDevice(), 0);
            EXPECT_EQ(list.Get(i).GetDirection(input ? 1 : 0).GetDevice(), -1);
            EXPECT_EQ(list.Get(i).GetDirection(input ? 1 : 0).GetChannels(), 0);
        }
    }
}

TEST(StreamSpec, FindDeviceMatchesNameAndHostApi)
{
    auto backend = std::make_shared<CNullBackend>();
    auto devices = CNullBackend::DefaultScript();
    devices[1].info.name = "Null Duplex";  // same name, another host API
    devices[1].info.hostApi = 1;
    backend->SetScript({"Null", "Windows DirectSound"}, devices);
    SNullAudio audio(backend);
    // The host API decides between two devices of one name, and "DSound" and "Windows DirectSound"
    // count as the same API. An empty API matches nothing here, and a device without channels in
    // the wanted direction is passed over: Null Eight Out is found as 2 for output, but not for
    // input.
    const struct {
        const char* name;
        const char* api;
        int direction, device;
    } cases[] = {
        {"Null Duplex", "Null", 0, 0},
        {"Null Duplex", "DSound", 0, 1},
        {"Null Duplex", "Windows DirectSound", 0, 1},
        {"Null Duplex", "", 0, -1},
        {"Null Duplex", "DSound", 1, -1},  // no output there
        {"Null Eight Out", "Null", 0, -1},
        {"Null Eight Out", "Null", 1, 2},
        {"Gone", "Null", 1, -1},
    };
    for (const auto& k : cases) {
        SDirectionSpec d(k.direction);
        d.FindDevice(k.name, k.api);
        EXPECT_EQ(d.GetDevice(), k.device) << k.name << " / " << k.api;
    }
    // And the reverse: a stored "DSound" host API reads as the other's name.
    auto reverse = std::make_shared<CNullBackend>();
    devices[1].info.hostApi = 1;
    reverse->SetScript({"Null", "DSound"}, devices);
    SNullAudio again(reverse);
    SDirectionSpec d(0);
    d.FindDevice("Null Duplex", "Windows DirectSound");
    EXPECT_EQ(d.GetDevice(), 1);
}

TEST(StreamSpec, DirectionWithoutDeviceIsNeitherCountedNorStored)
{
    SNullAudio audio;
    SConfig c;
    SDirectionSpec in(0);
    in.SetDevice(-1);
    in.SetChannels(1);
    in.Save(c.config, 0);
    EXPECT_EQ(c.config.Read("/Audio/In/Name_00", ""), "<no device>");
    EXPECT_EQ(c.config.Read("/Audio/In/API_00", ""), "---");
    // In a list, the count and the entries follow the same rule.
    SConfig l;
    CStreamDuplexSpecList list;
    list.Add(MakeSpec(-1, 1, kFormatInt16, 0, 2));  // output only
    list.Add(MakeSpec(4, 2, kFormatInt16, 0, 0));   // input only, output without channels
    // A side needs both a device and channels to be kept. Inputs and outputs are numbered
    // separately, so device 4 from the second spec and device 0 from the first both land at entry
    // 00.
    list.Save(l.config);
    EXPECT_EQ(l.config.ReadLong("/Audio/In/InCnt", -1), 1);
    EXPECT_EQ(l.config.ReadLong("/Audio/Out/OutCnt", -1), 1);
    EXPECT_EQ(l.config.Read("/Audio/In/Name_00", ""), "Null 16-bit In");
    EXPECT_EQ(l.config.Read("/Audio/Out/Name_00", ""), "Null Duplex");
    CStreamDuplexSpecList back;
    // With counts of 1 and 1 the two half specs come back as one duplex spec.
    back.Load(l.config);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.Get(0).GetDirection(0).GetDevice(), 4);
    EXPECT_EQ(back.Get(0).GetDirection(1).GetDevice(), 0);
}

TEST(StreamSpec, DeviceLatencyAndIndexedKeys)
{
    SNullAudio audio;
    EXPECT_EQ(FormatIndexedKey("Name", 0), "Name_00");
    EXPECT_EQ(FormatIndexedKey("LatencyTime", 1), "LatencyTime_01");
    SDirectionSpec d(1);
    d.SetDevice(0);
    d.UseDeviceLatency(true);
    EXPECT_DOUBLE_EQ(d.GetLatency(), 0.1);
    d.UseDeviceLatency(false);
    EXPECT_DOUBLE_EQ(d.GetLatency(), 0.01);
    // No such device: the latency stays at 0.01 although true gave 0.1 before, and the name and
    // host API give their not-found values.
    d.SetDevice(99);
    d.UseDeviceLatency(true);
    EXPECT_DOUBLE_EQ(d.GetLatency(), 0.01);
    EXPECT_EQ(d.GetDeviceName(), "<no device>");
    EXPECT_EQ(d.GetHostApi(), kHostApiNotFound);
}
