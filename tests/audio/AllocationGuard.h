#pragma once
// Counts heap allocations and releases made by a thread while it is marked as the audio
// thread (the test binary replaces operator new and delete).

#include <atomic>
#include <cstdint>

namespace VaskTest {

struct SAllocationCounts {
    std::atomic<uint64_t> allocations{0};
    std::atomic<uint64_t> releases{0};
};

SAllocationCounts& AudioThreadAllocations();
void MarkAudioThread(bool onAudioThread);

// Marks the calling thread for the life of the object.
class CAudioThreadScope {
public:
    CAudioThreadScope() { MarkAudioThread(true); }
    ~CAudioThreadScope() { MarkAudioThread(false); }
};

}  // namespace VaskTest
