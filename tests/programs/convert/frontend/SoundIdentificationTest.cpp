// Sound identification for the converters: the shared name hash, and the
// library's answers through the converters' narrow bridge against a local
// index and the factory name registry.
#include <gtest/gtest.h>

#include "kivo/filemanager/SniffedNames.h"
#include "kivo/product/ProductFactory.h"
#include "programs/convert/SoundIdentification.h"
#include "programs/convert/frontend/LibrarySoundIdentifier.h"
#include "tests/support/LibraryFixture.h"
#include "tumo/NameHash.h"

using namespace Programs;
using Programs::programConverter::CLibrarySoundIdentifier;

namespace {

const char* kIndex = R"(<?xml version="1.0" encoding="UTF-8"?>
<ostrel datetime="2026-01-01 12:00">
  <supported_devices>
    <sample version="5" supported_devices="46"/>
    <sample version="4" supported_devices="38"/>
  </supported_devices>
  <sound_libraries>
    <lib name="Samples" type="sample">
      <bank name="Winds" category="3,0">
        <instrument name="Café">
          <item version="5.0"><file url="https://lib.test/samples/Café Horn.vsmp" size_kb="2"/></item>
        </instrument>
        <instrument name="Oboe">
          <item version="4.0"><file url="https://lib.test/samples/Oboe.vsmp" size_kb="2"/></item>
        </instrument>
      </bank>
    </lib>
  </sound_libraries>
</ostrel>
)";

int32_t Hash(const wchar_t* name)
{
    return static_cast<int32_t>(Tumo::HashName(name));
}

class ConvertSoundIdentification : public VaskTest::CLibraryTest {
protected:
    void SetUp() override
    {
        VaskTest::WriteText(IndexPath(), kIndex);
        m_engine = MakeEngine();
        auto& names = Kivo::FileManager::Util::CSniffedNames::Get();
        names.AddName(1, "Café Horn");
        names.AddName(1, "Oboe");
        names.AddName(1, "Lost Pad");
    }
    void TearDown() override
    {
        SetSoundIdentifier(nullptr);
        m_engine.reset();
    }

    std::unique_ptr<Kivo::SoundLibrary::CSoundLibrary> m_engine;
};

}  // namespace

TEST(ConvertNameHash, SharedVariantVectors)
{
    EXPECT_EQ(0x00000001u, Tumo::MurmurHash2(""));
    EXPECT_EQ(0x13577C9Bu, Tumo::MurmurHash2("abc"));
    EXPECT_EQ(0xA71AB2C5u, Tumo::MurmurHash2("abcd"));
    // Hashed over the Windows-1252 bytes; a name without that form as the empty text.
    EXPECT_EQ(Tumo::MurmurHash2("Caf\xE9"), Tumo::HashName(L"Café"));
    EXPECT_EQ(1u, Tumo::HashName(L"\u4E2D"));
}

TEST_F(ConvertSoundIdentification, LibraryAnswersThroughTheBridge)
{
    CLibrarySoundIdentifier identifier(m_engine.get());
    SetSoundIdentifier(&identifier);
    struct SCase {
        int32_t stored;
        int32_t device;
        int result;
        int32_t hash;
        std::string name;
    };
    const int32_t unknown = 0x1234567;
    const std::vector<SCase> cases = {
        // In neither name table: the same hash and no name.
        {unknown, 46, 1, unknown, ""},
        // Known, but the index has no item for the model: the stored hash.
        {Hash(L"Oboe"), 46, 3, Hash(L"Oboe"), "Oboe"},
        // Known, not in the index at all.
        {Hash(L"Lost Pad"), 46, 2, Hash(L"Lost Pad"), "Lost Pad"},
        // Identified: the library file's name, its hash over Windows-1252 bytes.
        {Hash(L"Café Horn"), 46, 0, Hash(L"Café Horn"), "Caf\xE9 Horn"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t hash = 0;
        std::string name = "stale";
        EXPECT_EQ(c.result, IdentifyLibrarySound(hash, c.stored, c.device, name));
        EXPECT_EQ(c.hash, hash);
        EXPECT_EQ(c.name, name);
        if (c.result == 0) {
            EXPECT_EQ(static_cast<uint32_t>(c.hash), Tumo::MurmurHash2(name));
        }
    }
}

TEST(ConvertSoundIdentificationBridge, WithoutAnIdentifierEverySoundIsUnknown)
{
    SetSoundIdentifier(nullptr);
    int32_t hash = 0;
    std::string name = "stale";
    EXPECT_EQ(1, IdentifyLibrarySound(hash, -5, 46, name));
    EXPECT_EQ(-5, hash);
    EXPECT_EQ("", name);
}
