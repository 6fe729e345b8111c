#pragma once
// The sample file's container output with its first write from a thread other than main held
// on a gate, for tests that act while an encode is under way (kivo_codec_util). held turns
// true when that write arrives.

#include <atomic>
#include <memory>
#include <thread>

#include "kivo/codec/util/OutputVaskFile.h"
#include "tests/support/Gate.h"

namespace VaskTest {

class CHeldWriteOutput : public Kivo::Codec::Util::IContainerOutput {
public:
    CHeldWriteOutput(std::unique_ptr<Kivo::Codec::Util::IContainerOutput> inner, CGate& gate,
                     std::shared_ptr<std::atomic<bool>> held, std::thread::id main)
        : m_inner(std::move(inner)), m_gate(gate), m_held(std::move(held)), m_main(main)
    {
    }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    bool Seek(int64_t position) override { return m_inner->Seek(position); }
    bool Write(const uint8_t* bytes, size_t count) override
    {
        if (std::this_thread::get_id() != m_main && !m_held->exchange(true))
            m_gate.Wait();
        return m_inner->Write(bytes, count);
    }
    void SetPayloadCRC(uint32_t crc) override { m_inner->SetPayloadCRC(crc); }
    void StartWriteBack() override { m_inner->StartWriteBack(); }
    bool Close() override { return m_inner->Close(); }
    int GetSystemError() const override { return m_inner->GetSystemError(); }

private:
    std::unique_ptr<Kivo::Codec::Util::IContainerOutput> m_inner;
    CGate& m_gate;
    std::shared_ptr<std::atomic<bool>> m_held;
    std::thread::id m_main;
};

// Installs held outputs for its lifetime.
class CScopedHeldWrites {
public:
    explicit CScopedHeldWrites(CGate& gate)
        : m_factory([&gate, held = m_held, main = std::this_thread::get_id()](
                        const wxString& path, Kivo::FileStream::CMetaData& meta) {
              return std::unique_ptr<Kivo::Codec::Util::IContainerOutput>(std::make_unique<CHeldWriteOutput>(
                  Kivo::Codec::Util::CreateFileContainerOutput(path, meta), gate, held, main));
          })
    {
    }
    // A write is being held (or was).
    bool IsHeld() const { return m_held->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_held = std::make_shared<std::atomic<bool>>(false);
    Kivo::Codec::Util::CScopedContainerOutputFactory m_factory;
};

}  // namespace VaskTest
