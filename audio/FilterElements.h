#pragma once
// Per-frame stereo processors of the equaliser: image matrix, start DC remover and
// second-order sections. Each works in place on one frame (left, right) and knows the
// frame's index in the rendered stroke; frames with a negative index pass unchanged.

#include <memory>

namespace NAudio {

class CBiquadBase;

class CElement {
public:
    virtual ~CElement() = default;
    virtual std::unique_ptr<CElement> Clone() const = 0;
    virtual void Reset() = 0;
    virtual void Process(int n, float* frame) = 0;
    // Processes frames [first, end) in order (frames points at frame first); the same as
    // Process frame by frame.
    virtual void ProcessBlock(int first, int end, float* frames)
    {
        for (int i = first; i < end; ++i, frames += 2)
            Process(i, frames);
    }
    // This element as a section with fixed coefficients, which may run fused with the
    // sections next to it; none for every other element.
    virtual CBiquadBase* FixedSection() { return nullptr; }
    // True when the element leaves frames [first, end) and its state as they are.
    virtual bool PassesThrough(int first, int end) const { return false; }
};

// Direct form I biquad; coefficients normalised by a0 and stored in single precision.
class CBiquadBase : public CElement {
public:
    explicit CBiquadBase(double sampleRate) : m_sampleRate(sampleRate) {}
    void Reset() override;
    void Process(int n, float* frame) override;
    void ProcessBlock(int first, int end, float* frames) override;
    CBiquadBase* FixedSection() override { return this; }

    const float* GetCoefficients() const { return m_coef; }  // a0 a1 a2 b0 b1 b2
    double GetSampleRate() const { return m_sampleRate; }

    // Highest corner a section may have at a rate: above it the design turns unstable.
    static double MaxCorner(double sampleRate) { return 0.49 * sampleRate; }
    static double ClampCorner(double f, double sampleRate);
    static double ClampQ(double q);

protected:
    friend class CBiquadCascade;
    void Step(float* frame);
    // Angular frequency terms of the design, in single precision as the designs need.
    void Angles(double f, float& s, float& c) const;
    // Peaking section of the cookbook (also used per frame by the time-varying band).
    void SetPeaking(double f, double gainDb, double q);
    void SetPeaking(float s, float c, double gainDb, double q);

    double m_sampleRate;
    float m_coef[6] = {0, 0, 0, 0, 0, 0};
    float m_x[3][2] = {};
    float m_y[3][2] = {};
};

class CBand : public CBiquadBase {
public:
    using CBiquadBase::CBiquadBase;
    std::unique_ptr<CElement> Clone() const override { return std::make_unique<CBand>(*this); }
    void SetParams(double f, double gainDb, double q);
    // A 0 dB band is an identity; running it would only add rounding noise that its poles
    // recirculate, so it passes frames through untouched.
    void Process(int n, float* frame) override;
    void ProcessBlock(int first, int end, float* frames) override;
    CBiquadBase* FixedSection() override { return m_identity ? nullptr : this; }
    bool PassesThrough(int, int) const override { return m_identity; }

private:
    bool m_identity = false;
};

class CLowCut : public CBiquadBase {
public:
    using CBiquadBase::CBiquadBase;
    std::unique_ptr<CElement> Clone() const override { return std::make_unique<CLowCut>(*this); }
    void SetCutoff(double f);
};

class CLowpass : public CBiquadBase {
public:
    using CBiquadBase::CBiquadBase;
    std::unique_ptr<CElement> Clone() const override { return std::make_unique<CLowpass>(*this); }
    void SetCutoff(double f);
};

// Peaking band whose gain rises from 0 dB at frame 0 to the full gain at the attack end
// and falls back to 0 dB at the decay end; later frames pass untouched.
class CBandTimeVaryingGain : public CBiquadBase {
public:
    CBandTimeVaryingGain(double sampleRate, double f, double gainDb, double q, int attackEnd,
                         int decayEnd);
    std::unique_ptr<CElement> Clone() const override
    {
        return std::make_unique<CBandTimeVaryingGain>(*this);
    }
    void Process(int n, float* frame) override;
    void ProcessBlock(int first, int end, float* frames) override;
    CBiquadBase* FixedSection() override { return nullptr; }
    bool PassesThrough(int first, int) const override { return first >= m_decayEnd; }
    int GetAttackEnd() const { return m_attackEnd; }
    int GetDecayEnd() const { return m_decayEnd; }

private:
    double m_gain;
    double m_q;
    int m_attackEnd;
    int m_decayEnd;
    float m_s = 0, m_c = 0;  // the angle terms, fixed with the frequency
};

// Takes frame 0 as the offset and subtracts it, falling linearly to nothing over 11000 frames.
class CStartDCRemover : public CElement {
public:
    std::unique_ptr<CElement> Clone() const override
    {
        return std::make_unique<CStartDCRemover>(*this);
    }
    void Reset() override {}
    void Process(int n, float* frame) override;
    void ProcessBlock(int first, int end, float* frames) override;

private:
    float m_offset[2] = {0, 0};
};

class CStereoImaging : public CElement {
public:
    CStereoImaging(double ll, double rl, double lr, double rr) : m_ll(ll), m_rl(rl), m_lr(lr), m_rr(rr) {}
    std::unique_ptr<CElement> Clone() const override
    {
        return std::make_unique<CStereoImaging>(*this);
    }
    void Reset() override {}
    void Process(int n, float* frame) override;
    void ProcessBlock(int first, int end, float* frames) override;

private:
    double m_ll, m_rl, m_lr, m_rr;
};

}  // namespace NAudio
