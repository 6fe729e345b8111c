/*
 * Filters stereo frames in place through a gain matrix, a fading offset remover and second-order
 * sections. A section's setter turns frequency, gain and Q into coefficients, and the sample loops
 * run the difference equation over the history kept in the object. Coefficients start at zero, so
 * a section with a setter gives silence until it is called; the time-varying band sets its own on
 * each frame it filters. Feed frames in sequence and call Reset before starting over, because the
 * history ties each output to earlier frames.
 */
#include "audio/FilterElements.h"

#include <algorithm>
#include <cmath>

// The image matrix two frames at a time where the processor has 4-double vectors: the same
// double products and sums (no fused multiply-add), the same roundings to float.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#include <immintrin.h>
#define IMAGING_WIDE 1
#endif

namespace NAudio {

namespace {
constexpr double kMinCorner = 1.0;  // Hz; at 0 Hz and below the sections lose their poles
constexpr double kMinQ = 0.01;

#ifdef IMAGING_WIDE
// Frames [0, k) of n (k even); answers k.
__attribute__((target("avx2"))) int ImageWide(double ll, double rl, double lr, double rr, float* f, int n)
{
    const __m256d fromLeft = _mm256_setr_pd(ll, lr, ll, lr);
    const __m256d fromRight = _mm256_setr_pd(rl, rr, rl, rr);
    int i = 0;
    for (; i + 2 <= n; i += 2, f += 4) {
        const __m256d x = _mm256_cvtps_pd(_mm_loadu_ps(f));  // l0 r0 l1 r1
        const __m256d l = _mm256_permute_pd(x, 0x0);        // l0 l0 l1 l1
        const __m256d r = _mm256_permute_pd(x, 0xF);        // r0 r0 r1 r1
        const __m256d y = _mm256_add_pd(_mm256_mul_pd(l, fromLeft), _mm256_mul_pd(r, fromRight));
        _mm_storeu_ps(f, _mm256_cvtpd_ps(y));
    }
    return i;
}
#endif
}  // namespace

double CBiquadBase::ClampCorner(double f, double sampleRate)
{
    if (!(f >= kMinCorner))  // also catches NaN
        return kMinCorner;
    return std::min(f, MaxCorner(sampleRate));
}

double CBiquadBase::ClampQ(double q)
{
    // The comparison is false for NaN, which therefore also becomes 0.01. SetPeaking divides by
    // 2q, so zero must not get through.
    return q >= kMinQ ? q : kMinQ;
}

void CBiquadBase::Reset()
{
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c)
            m_x[i][c] = m_y[i][c] = 0.0f;
}

void CBiquadBase::Angles(double f, float& s, float& c) const
{
    // The rate is narrowed to float before the division and the angle after it; both roundings
    // shape the exact coefficients.
    const float w0 = float(f * 6.283185307179586 / double(float(m_sampleRate)));
    s = std::sin(w0);
    c = std::cos(w0);
}

void CBiquadBase::Step(float* frame)
{
    const float a1 = m_coef[1], a2 = m_coef[2], b0 = m_coef[3], b1 = m_coef[4], b2 = m_coef[5];
    for (int ch = 0; ch < 2; ++ch) {
        // The older slot is filled first; the other order would copy the newest sample into both.
        m_x[2][ch] = m_x[1][ch];
        m_x[1][ch] = m_x[0][ch];
        m_y[2][ch] = m_y[1][ch];
        m_y[1][ch] = m_y[0][ch];
        m_x[0][ch] = frame[ch];
        // A float product of two floats equals the double product rounded to float.
        float y = b0 * m_x[0][ch];
        // Each partial sum rounds to float, so reordering these terms would change the output and
        // break the match with ProcessBlock.
        y += b1 * m_x[1][ch];
        y += b2 * m_x[2][ch];
        y -= a1 * m_y[1][ch];
        y -= a2 * m_y[2][ch];
        m_y[0][ch] = y;
        frame[ch] = y;
    }
}

void CBiquadBase::Process(int n, float* frame)
{
    if (n >= 0)
        Step(frame);
}

void CBiquadBase::ProcessBlock(int first, int end, float* frames)
{
    if (first < 0) {  // negative frames pass untouched
        // For frames -3 to 5 the pointer moves three frames, six floats, and filtering starts at
        // 0; for -3 to -1 it moves two and the next test returns.
        frames += 2 * (std::min(end, 0) - first);
        first = 0;
    }
    if (end <= first)
        return;
    const float a1 = m_coef[1], a2 = m_coef[2], b0 = m_coef[3], b1 = m_coef[4], b2 = m_coef[5];
    // The state in locals: x1 x2 y1 y2 of each channel (x0, y0 are the newest values).
    float xl0 = m_x[0][0], xl1 = m_x[1][0], yl0 = m_y[0][0], yl1 = m_y[1][0];
    float xr0 = m_x[0][1], xr1 = m_x[1][1], yr0 = m_y[0][1], yr1 = m_y[1][1];
    // The same operations in the same order as Step, so the frames are identical.
    for (int i = first; i < end; ++i, frames += 2) {
        const float xl = frames[0], xr = frames[1];
        float l = b0 * xl;
        l += b1 * xl0;
        l += b2 * xl1;
        l -= a1 * yl0;
        l -= a2 * yl1;
        float r = b0 * xr;
        r += b1 * xr0;
        r += b2 * xr1;
        r -= a1 * yr0;
        r -= a2 * yr1;
        xl1 = xl0;
        xl0 = xl;
        yl1 = yl0;
        yl0 = l;
        xr1 = xr0;
        xr0 = xr;
        yr1 = yr0;
        yr0 = r;
        frames[0] = l;
        frames[1] = r;
    }
    // x2 and y2 are overwritten before their next use; only the newest two matter.
    m_x[0][0] = xl0, m_x[1][0] = xl1, m_y[0][0] = yl0, m_y[1][0] = yl1;
    m_x[0][1] = xr0, m_x[1][1] = xr1, m_y[0][1] = yr0, m_y[1][1] = yr1;
}

void CBand::ProcessBlock(int first, int end, float* frames)
{
    if (!m_identity)
        CBiquadBase::ProcessBlock(first, end, frames);
}

void CBiquadBase::SetPeaking(double f, double gainDb, double q)
{
    float s, c;
    Angles(ClampCorner(f, m_sampleRate), s, c);
    SetPeaking(s, c, gainDb, q);
}

void CBiquadBase::SetPeaking(float s, float c, double gainDb, double q)
{
    q = ClampQ(q);
    // A is the square root of the linear gain, since the peak reaches A squared: 12 dB gives A
    // near 2 and a peak near 4.
    const float A = float(std::pow(10.0, gainDb / 40.0));
    const float alpha = float(double(s) / (q + q));
    const float d = 1.0f + alpha / A;
    // Dividing the terms by d makes a0 one, which is why the sample loops never read it.
    m_coef[0] = 1.0f;
    m_coef[3] = (1.0f + alpha * A) / d;
    m_coef[1] = m_coef[4] = -(2.0f * c / d);
    m_coef[5] = (1.0f - alpha * A) / d;
    m_coef[2] = (1.0f - alpha / A) / d;
}

void CBand::SetParams(double f, double gainDb, double q)
{
    SetPeaking(f, gainDb, q);
    // Tests the same rounded A that SetPeaking uses, so a tiny gain counts as well: 1e-7 dB gives
    // 1.0f.
    m_identity = float(std::pow(10.0, gainDb / 40.0)) == 1.0f;
}

void CBand::Process(int n, float* frame)
{
    if (n >= 0 && !m_identity)
        Step(frame);
}

void CLowCut::SetCutoff(double f)
{
    float s, c;
    Angles(ClampCorner(f, m_sampleRate), s, c);
    // Using s itself as alpha amounts to Q 0.5, two equal real poles without resonance. b0, b1 and
    // b2 sum to zero, so a constant input dies away.
    const float d = 1.0f + s;
    m_coef[0] = 1.0f;
    m_coef[3] = m_coef[5] = (1.0f + c) / (2.0f * d);
    m_coef[4] = -(1.0f + c) / d;
    m_coef[1] = -(2.0f * c / d);
    m_coef[2] = (1.0f - s) / d;
}

void CLowpass::SetCutoff(double f)
{
    float s, c;
    Angles(ClampCorner(f, m_sampleRate), s, c);
    // The same poles as the low cut, but here the b terms sum to the same value as the a terms,
    // for gain 1 at 0 Hz.
    const float d = 1.0f + s;
    m_coef[0] = 1.0f;
    m_coef[3] = m_coef[5] = (1.0f - c) / (2.0f * d);
    m_coef[4] = (1.0f - c) / d;
    m_coef[1] = -(2.0f * c / d);
    m_coef[2] = (1.0f - s) / d;
}

CBandTimeVaryingGain::CBandTimeVaryingGain(double sampleRate, double f, double gainDb, double q,
                                           int attackEnd, int decayEnd)
    : CBiquadBase(sampleRate), m_gain(gainDb), m_q(q), m_attackEnd(attackEnd),
      m_decayEnd(std::max(decayEnd, attackEnd))
{
    // The corner never changes, so sine and cosine are taken once and only the gain terms are
    // redone per frame.
    Angles(ClampCorner(f, sampleRate), m_s, m_c);
}

void CBandTimeVaryingGain::ProcessBlock(int first, int end, float* frames)
{
    // Goes through the per-frame loop because the coefficients change on each frame. With decay
    // end 300, frames 100 to 500 stop at 300 and a block from 400 on is empty.
    CElement::ProcessBlock(first, std::min(end, std::max(first, m_decayEnd)), frames);
}

void CBandTimeVaryingGain::Process(int n, float* frame)
{
    if (n < 0 || n >= m_decayEnd)
        return;
    double g;
    // With attack end 100, decay end 300 and 6 dB, frames 50, 100 and 200 get 3, 6 and 3 dB. When
    // both ends are equal the decay branch is not reached, so nothing divides by zero.
    if (n < m_attackEnd)
        g = double(float(n) / float(m_attackEnd)) * m_gain;
    else
        g = m_gain - double(float(n - m_attackEnd) / float(m_decayEnd - m_attackEnd)) * m_gain;
    SetPeaking(m_s, m_c, g, m_q);
    Step(frame);
}

void CStartDCRemover::Process(int n, float* frame)
{
    if (n < 0 || n >= 11000)
        return;
    // Later frames use the offset stored here, so frame 0 must be processed before them.
    if (n == 0) {
        m_offset[0] = frame[0];
        m_offset[1] = frame[1];
    }
    for (int ch = 0; ch < 2; ++ch) {
        const float off = m_offset[ch];
        // Frame 0 comes out as 0 and frame 5500 loses half the offset.
        frame[ch] = frame[ch] - (off - float(double(float(off / 11000.0)) * n));
    }
}

void CStartDCRemover::ProcessBlock(int first, int end, float* frames)
{
    // Only frames [0, 11000) change.
    const int a = std::max(first, 0), b = std::min(end, 11000);
    for (int i = a; i < b; ++i)
        Process(i, frames + 2 * (i - first));
}

void CStereoImaging::ProcessBlock(int first, int end, float* frames)
{
    int a = std::max(first, 0);
    float* f = frames + 2 * (a - first);
#ifdef IMAGING_WIDE
    // The processor is asked once and the answer kept; ImageWide is built for AVX2 and must not
    // run without it.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && end > a) {
        // Five frames leave k at 4, and the plain loop below finishes the fifth.
        const int k = ImageWide(m_ll, m_rl, m_lr, m_rr, f, end - a);
        a += k;
        f += 2 * k;
    }
#endif
    for (int i = a; i < end; ++i, f += 2) {
        const double l = f[0], r = f[1];
        f[0] = float(l * m_ll + r * m_rl);
        f[1] = float(l * m_lr + r * m_rr);
    }
}

void CStereoImaging::Process(int n, float* frame)
{
    if (n < 0)
        return;
    // Both inputs are read before either is written, as each output needs both.
    const double l = frame[0], r = frame[1];
    frame[0] = float(l * m_ll + r * m_rl);
    frame[1] = float(l * m_lr + r * m_rr);
}

}  // namespace NAudio
