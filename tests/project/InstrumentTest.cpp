// The instrument's notes and gain curve, note entries, media files and system values.

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "project/AudioFileProbe.h"
#include "project/FileReader.h"
#include "project/FileWriter.h"
#include "project/Instrument.h"
#include "project/MediaFile.h"
#include "project/ParamTables.h"
#include "project/System.h"
#include "tests/support/TestSupport.h"

using namespace Project;

namespace {

// Checks project objects without building a whole project: an instrument's gain per key, single
// note entries, media files with their sample rate, and the shared system values. The gain tests
// pass curve points to SetMacros, which writes point i to the i-th macro parameter and leaves the
// later ones as they are, and then read the result back key by key. Tests that look at modify
// dates install a clock guard first; its time is in milliseconds, while the dates come out in
// seconds. Test files are written to a scratch folder and read back from there.
void SetMacros(CInstrument& inst, const std::vector<double>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        inst.SetParam(kInstMacroSpinCtrlVal0 + static_cast<int32_t>(i), CParamValue::Real(points[i]));
    }
}

}  // namespace

TEST(Instrument, NewInstrument)
{
    CInstrument inst;
    // Keys 17 to 108 inclusive make 108 - 17 + 1 = 92 entries.
    ASSERT_EQ(inst.GetNotes().size(), 92u);
    EXPECT_EQ(inst.GetNotes().front()->GetKey(), 17);
    EXPECT_EQ(inst.GetNotes().back()->GetKey(), 108);
    for (int key = 0; key < 128; ++key) {
        EXPECT_EQ(inst.GetKeyGainFactor(key), 1.0);
    }
    // Key 126 has no entry of its own and resolves to the first one, that of key 17, while key 16,
    // just below the range, gives null.
    EXPECT_EQ(inst.GetNote(126), inst.GetNotes().front().get());
    EXPECT_EQ(inst.GetNote(16), nullptr);
    EXPECT_EQ(inst.GetParam(kInstName).GetText(), "Instrument");
}

TEST(Instrument, KeyGainCurve)
{
    // Curve points lie an octave apart, from point 0 at key 24 to point 7 at key 108, so the third
    // value given here belongs to key 48. Between two points the factor is interpolated
    // geometrically: key 42 is halfway from 36 (factor 1) to 48 (factor 2) and gets the square
    // root of 2, not 1.5.
    CInstrument inst;
    SetMacros(inst, {1, 1, 2, 1, 1, 1, 1, 1});
    struct {
        int key;
        double factor;
    } cases[] = {{48, 2.0}, {42, std::sqrt(2.0)}, {24, 1}, {36, 1}, {60, 1}, {108, 1}, {0, 1}, {127, 1}, {17, 1}};
    for (const auto& c : cases) {
        EXPECT_NEAR(inst.GetKeyGainFactor(c.key), c.factor, 1e-12) << c.key;
    }
    // In decibels the halfway key has half the step: a factor of 2 is about 6.02 dB, so key 42
    // gets 3.01 dB.
    EXPECT_NEAR(20 * std::log10(inst.GetKeyGainFactor(42)), 3.0103, 1e-4);

    // Below the first point the curve is flat: keys 17 to 24 take point 0 unchanged. Key 16 lies
    // outside the note range and keeps factor 1.0.
    CInstrument low;
    SetMacros(low, {0.5});
    for (int key = 17; key <= 24; ++key) {
        EXPECT_NEAR(low.GetKeyGainFactor(key), 0.5, 1e-12) << key;
    }
    EXPECT_EQ(low.GetKeyGainFactor(16), 1.0);
}

TEST(Instrument, KeyGainIsClamped)
{
    // The key gain combines the curve factor with the note's own gain and is held within 10^-0.45
    // to 10^0.45, about 0.355 to 2.818 or 9 dB either way. At key 48 the curve gives 2, which
    // alone would fit; with the note gain of 2 it passes the upper bound.
    CInstrument inst;
    SetMacros(inst, {1, 1, 2});
    inst.GetNote(48)->SetParam(kNoteGain, CParamValue::Real(2.0));
    EXPECT_NEAR(inst.GetKeyGain(48), std::pow(10.0, 0.45), 1e-12);
    inst.GetNote(60)->SetParam(kNoteGain, CParamValue::Real(0.01));
    EXPECT_NEAR(inst.GetKeyGain(60), std::pow(10.0, -0.45), 1e-12);
    // Keys without a note entry use the note gain 1.0.
    EXPECT_NEAR(inst.GetKeyGain(10), 1.0, 1e-12);
    // Key 126 borrows the entry of key 17 while entries exist, so deleting them checks that this
    // lookup also copes with an empty list.
    inst.DeleteNotes();
    EXPECT_NEAR(inst.GetKeyGain(126), 1.0, 1e-12);
}

TEST(Instrument, CurvePointsAtOrBelowZero)
{
    // Geometric interpolation has no finite, positive result for points at or below zero, so such
    // points are raised to kMinMacroFactor. Without that floor the keys near 24 and 36 would get
    // zero, infinite or NaN gains.
    CInstrument inst;
    SetMacros(inst, {0, -1, 1, 1, 1, 1, 1, 1});
    for (int key = 0; key < 128; ++key) {
        double f = inst.GetKeyGainFactor(key);
        EXPECT_TRUE(std::isfinite(f) && f > 0) << key;
        double g = inst.GetKeyGain(key);
        EXPECT_TRUE(std::isfinite(g) && g > 0) << key;
    }
    EXPECT_NEAR(inst.GetKeyGainFactor(24), CInstrument::kMinMacroFactor, 1e-15);
}

TEST(Instrument, SetParamReportsChangesOnly)
{
    ProjectTest::CClockGuard clock(3000);
    CInstrument inst;
    // Point 3 already holds 1.0, so this set must return false and leave both the modified flag
    // and the date untouched.
    EXPECT_FALSE(inst.SetParam(kInstMacroSpinCtrlVal3, CParamValue::Real(1.0)));
    EXPECT_FALSE(inst.IsModified());
    EXPECT_EQ(inst.GetModifyDate(), 0);
    EXPECT_TRUE(inst.SetParam(kInstMacroSpinCtrlVal3, CParamValue::Real(2.0)));
    EXPECT_NEAR(inst.GetKeyGainFactor(60), 2.0, 1e-12);
    EXPECT_TRUE(inst.IsModified());
    // A copy takes over the values and the modify date, 3 seconds from the 3000 ms clock, but
    // starts out unmodified.
    CInstrument copy(inst);
    EXPECT_FALSE(copy.IsModified());
    EXPECT_EQ(copy.GetModifyDate(), 3);
    EXPECT_NEAR(copy.GetKeyGainFactor(60), 2.0, 1e-12);
}

TEST(Note, EntriesAndTheirBlock)
{
    ProjectTest::CClockGuard clock(2000);
    // A note built without a key refuses values; one built with a key accepts them.
    CNote unknown;
    EXPECT_EQ(unknown.SetParam(kNoteGain, CParamValue::Real(2)), kSetRejected);
    CNote note(60);
    EXPECT_EQ(note.SetParam(kNoteDetune, CParamValue::Int(0)), kSetUnchanged);
    EXPECT_FALSE(note.IsModified());
    // The note gain has no lower bound at zero: -5 is stored as it is, and the file text below
    // shows it again.
    EXPECT_EQ(note.SetParam(kNoteGain, CParamValue::Real(-5)), kSetChanged);
    EXPECT_EQ(note.GetModifyDate(), 2);

    VaskTest::CScratchDir dir;
    {
        // The writer gets its own block and is closed before the text is compared, so that
        // everything it holds has reached the file.
        CFileWriter writer((dir / "n").string());
        ASSERT_EQ(writer.OpenForWrite(true), kFileOk);
        ASSERT_EQ(note.Write(writer), kFileOk);
        ASSERT_EQ(writer.Close(), kFileOk);
    }
    EXPECT_EQ(VaskTest::ReadText(dir / "n"),
              "note_info {\n  m_no = 60\n  m_gain = -5.000000\n  m_detune = 0\n  m_modifyDate = 2\n}\n");
    CFileReader reader((dir / "n").string());
    ASSERT_EQ(reader.OpenForRead(), kFileOk);
    // The note block carries no version number, so the reader is told one by hand before it reads
    // the block.
    reader.SetFileVersion(54);
    CNote back;
    ASSERT_EQ(back.Read(reader), kFileOk);
    EXPECT_EQ(back.GetKey(), 60);
    EXPECT_EQ(back.GetParam(kNoteGain).GetNumber(), -5);
    // Reading fills in values without counting as an edit, so the modified flag stays off.
    EXPECT_FALSE(back.IsModified());
}

TEST(MediaFile, IdentityAndSampleRate)
{
    ProjectTest::CClockGuard clock(4000);
    CMediaFile plain;
    EXPECT_EQ(plain.GetId(), -1);
    EXPECT_EQ(plain.GetFileName(), "default");
    EXPECT_FALSE(plain.IsModified());
    CMediaFile empty("", 44100);
    EXPECT_EQ(empty.GetFileName(), "Name Unknown");

    VaskTest::CScratchDir dir;
    // A 48000 Hz WAV header with an empty data chunk, written by hand.
    const unsigned char wav[] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                 1,   0,   1,   0,   0x80, 0xBB, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0,
                                 'd', 'a', 't', 'a', 0, 0, 0, 0};
    VaskTest::WriteBytes(dir / "a.WAV", std::vector<unsigned char>(wav, wav + sizeof(wav)));
    // A rate of -1 stands for not known yet, and the first GetSampleRate call then takes it from
    // the file. The upper-case extension must be recognised as well.
    CMediaFile media((dir / "a.WAV").string(), -1);
    EXPECT_EQ(media.GetSampleRate(), 48000);
    std::filesystem::remove(dir / "a.WAV");
    EXPECT_EQ(media.GetSampleRate(), 48000);  // kept, the file is not opened again

    // The same bytes under another extension give no rate. That shows both that SetFullName drops
    // the rate kept from the old file and that the name, not only the content, decides whether a
    // rate is found.
    VaskTest::WriteBytes(dir / "b.mp3", std::vector<unsigned char>(wav, wav + sizeof(wav)));
    media.SetFullName((dir / "b.mp3").string());
    EXPECT_EQ(media.GetSampleRate(), -1);

    media.SetModified(false);
    clock.Clock().SetWallMillis(8000);
    // Setting the id it already has still marks the file as modified and stamps the new time,
    // unlike SetParam, which ignores equal values.
    media.SetId(media.GetId());
    EXPECT_TRUE(media.IsModified());
    EXPECT_EQ(media.GetModifyDate(), 8);
}

TEST(MediaFile, AiffRate)
{
    VaskTest::CScratchDir dir;
    // COMM with 44100 Hz as an 80-bit extended number (0x400E AC44 0000 0000 0000).
    std::vector<unsigned char> aiff = {'F', 'O', 'R', 'M', 0, 0, 0, 46, 'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M',
                                       0,   0,   0,   18,  0, 1, 0, 0, 0, 0, 0, 16, 0x40, 0x0E, 0xAC, 0x44,
                                       0,   0,   0,   0,   0, 0, 'S', 'S', 'N', 'D', 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    VaskTest::WriteBytes(dir / "a.aif", aiff);
    int32_t rate = 0;
    EXPECT_TRUE(GetAudioFileProbe().ProbeSampleRate((dir / "a.aif").string(), rate));
    EXPECT_EQ(rate, 44100);
    // The cut at 38 bytes falls after the 12-byte FORM header, the 8-byte COMM chunk header and
    // its 18 bytes of content. The rate is therefore still present, yet the probe must refuse a
    // file without samples.
    aiff.resize(38);  // no sample-data chunk
    VaskTest::WriteBytes(dir / "b.aiff", aiff);
    EXPECT_FALSE(GetAudioFileProbe().ProbeSampleRate((dir / "b.aiff").string(), rate));
}

TEST(System, SingleObjectAndRules)
{
    // Create returns the existing object when there is one, so values set here are seen by later
    // users in the same process.
    CSystem& system = CSystem::Create();
    EXPECT_EQ(&system, CSystem::Get());
    EXPECT_EQ(&CSystem::Create(), &system);
    EXPECT_FALSE(system.SetParam(kSystemVolume, CParamValue(EParamType::kFloat, 1.5)));
    EXPECT_FALSE(system.SetParam(kSystemInstHiNote, CParamValue::Int(63)));
    EXPECT_FALSE(system.SetParam(kSystemPlayKbd, CParamValue::Flag(true)));
    EXPECT_TRUE(system.SetParam(kSystemVolume, CParamValue(EParamType::kFloat, 0.5)));
    EXPECT_EQ(system.GetParam(kSystemVolume).GetNumber(), 0.5);
    // Puts back 0.75, the table's default, because the object is shared with other tests.
    system.SetParam(kSystemVolume, CParamValue(EParamType::kFloat, 0.75));
}
