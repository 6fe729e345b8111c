// Memory of a project read: objects carved from shared chunks outlive the read, go back on any
// thread and in any order, and each chunk goes back to the heap with its last object (the
// leak checker of the sanitizer build reports a chunk kept).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "project/MediaFile.h"
#include "project/ParamTables.h"
#include "project/ReadArena.h"
#include "project/Stroke.h"

using namespace Project;

namespace {

struct SBlock {
    void* p;
    size_t size;
    unsigned char fill;
};

bool Holds(const SBlock& b)
{
    const auto* bytes = static_cast<const unsigned char*>(b.p);
    return std::all_of(bytes, bytes + b.size, [&](unsigned char c) { return c == b.fill; });
}

}  // namespace

TEST(ReadArena, BlocksStayApartAlignedAndOutliveTheArena)
{
    // Sizes around the alignment, one past the chunk-sharing limit and one far above it; enough
    // blocks to fill several chunks.
    const size_t sizes[] = {1, 15, 16, 17, 24, 1016, 1040, 8192, 8193, 200000};
    std::vector<SBlock> blocks;
    {
        CReadArena arena;
        for (int round = 0; round < 60; ++round) {
            for (size_t size : sizes) {
                const auto fill = static_cast<unsigned char>(blocks.size() * 7 + 1);
                void* p = CReadArena::Allocate(size);
                ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
                std::memset(p, fill, size);
                blocks.push_back({p, size, fill});
            }
        }
    }
    for (const SBlock& b : blocks) {
        ASSERT_TRUE(Holds(b)) << b.size;
    }
    // Freed in a shuffled order, a third on another thread.
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
    const size_t third = blocks.size() / 3;
    std::thread other([&] {
        for (size_t i = 0; i < third; ++i) {
            CReadArena::Free(blocks[i].p);
        }
    });
    for (size_t i = third; i < blocks.size(); ++i) {
        EXPECT_TRUE(Holds(blocks[i])) << blocks[i].size;
        CReadArena::Free(blocks[i].p);
    }
    other.join();
    CReadArena::Free(nullptr);
}

TEST(ReadArena, NestedArenasAndNoArena)
{
    void* outside = CReadArena::Allocate(40);
    std::vector<void*> kept;
    {
        CReadArena outer;
        kept.push_back(CReadArena::Allocate(40));
        {
            CReadArena inner;
            kept.push_back(CReadArena::Allocate(40));
            // Freed while its arena still carves from the chunk.
            CReadArena::Free(CReadArena::Allocate(40));
        }
        kept.push_back(CReadArena::Allocate(40));
    }
    kept.push_back(CReadArena::Allocate(40));
    for (void* p : kept) {
        std::memset(p, 0x5A, 40);
    }
    std::memset(outside, 0xA5, 40);
    CReadArena::Free(outside);
    for (void* p : kept) {
        CReadArena::Free(p);
    }
}

// Strokes, media files and their values made during a read are ordinary objects afterwards:
// copies share values with them and outlive them, and changes unshare as before.
TEST(ReadArena, ObjectsMadeInAReadOutliveIt)
{
    std::vector<std::unique_ptr<CStroke>> strokes;
    std::vector<std::unique_ptr<CMediaFile>> media;
    {
        CReadArena arena;
        for (int i = 0; i < 300; ++i) {
            auto stroke = std::make_unique<CStroke>(i);
            ASSERT_EQ(stroke->SetParamRaw(kStrokeStrength, CParamValue::Int(i % 100 + 1)), kSetChanged);
            strokes.push_back(std::move(stroke));
            auto file = std::make_unique<CMediaFile>(wxString::Format("/media/%d.wav", i), 44100);
            media.push_back(std::move(file));
        }
    }
    std::vector<std::unique_ptr<CStroke>> copies;
    for (const auto& stroke : strokes) {
        copies.push_back(std::make_unique<CStroke>(*stroke));
    }
    std::vector<CMediaFile> mediaCopies;
    for (const auto& file : media) {
        mediaCopies.push_back(*file);
    }
    // The originals go first, every other one on another thread.
    std::thread other([&] {
        for (size_t i = 0; i < strokes.size(); i += 2) {
            strokes[i].reset();
            media[i].reset();
        }
    });
    for (size_t i = 1; i < strokes.size(); i += 2) {
        strokes[i].reset();
        media[i].reset();
    }
    other.join();
    for (size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i]->GetInt(kStrokeStrength), static_cast<int32_t>(i % 100 + 1));
        EXPECT_EQ(copies[i]->SetParamRaw(kStrokeStrength, CParamValue::Int(1000)), kSetChanged);
        EXPECT_EQ(copies[i]->GetInt(kStrokeStrength), 1000);
        EXPECT_EQ(mediaCopies[i].GetFullName(), wxString::Format("/media/%d.wav", static_cast<int>(i)));
        EXPECT_EQ(mediaCopies[i].GetSampleRate(), 44100);
    }
}
