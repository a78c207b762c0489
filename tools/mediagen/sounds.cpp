// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The three sounds of a move, synthesized at 11025 Hz into unsigned 8-bit samples.
#include "media.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <random>

namespace gen
{

namespace
{

constexpr double kRate = 11025.0;
constexpr double kNyquistGuard = 5000.0; // harmonics above this would fold back as noise

// Samples to unsigned 8 bits around 128. The loudest sample reaches +-level (at most 110), well
// inside 1..254, so nothing clips; the first and last few milliseconds fade so that the
// sound neither starts nor stops with a pop.
std::vector<quint8> toPcm(std::vector<double> s, double fadeInMs, double fadeOutMs, int level = 110)
{
    const size_t n = s.size();
    const size_t in = size_t(fadeInMs * kRate / 1000), out = size_t(fadeOutMs * kRate / 1000);
    for (size_t i = 0; i < in && i < n; ++i)
        s[i] *= double(i) / in;
    for (size_t i = 0; i < out && i < n; ++i)
        s[n - 1 - i] *= double(i) / out;
    double peak = 1e-9;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    std::vector<quint8> pcm(n);
    for (size_t i = 0; i < n; ++i)
        pcm[i] = quint8(std::lround(128 + s[i] / peak * level));
    return pcm;
}

// A tone of harmonics falling off as 1/k (odd ones only for a hollow, reedy colour).
double voice(double phase, double freq, bool oddOnly)
{
    double v = 0;
    for (int k = 1; k <= 8; ++k) {
        if (oddOnly && k % 2 == 0)
            continue;
        if (k * freq > kNyquistGuard)
            break;
        v += std::sin(k * phase) / k;
    }
    return v;
}

double envelope(double t, double length, double attack, double release)
{
    if (t < 0 || t > length)
        return 0;
    return std::min({ 1.0, t / attack, (length - t) / release });
}

} // namespace

std::vector<quint8> clickSound()
{
    // A short tick: a burst of noise over a high, fast-dying ping and a softer knock below it.
    std::vector<double> s(1585);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-1, 1);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / kRate;
        const double ping = std::sin(2 * M_PI * 2600 * t) * std::exp(-t / 0.004);
        const double knock = 0.7 * std::sin(2 * M_PI * 900 * t) * std::exp(-t / 0.012);
        const double burst = 0.5 * noise(rng) * std::exp(-t / 0.0015);
        s[i] = ping + knock + burst;
    }
    return toPcm(s, 0.3, 20);
}

std::vector<quint8> tadaSound()
{
    // A bright brass-like arpeggio G4 C5 E5 landing on a held C major chord with a little vibrato.
    std::vector<double> s(5089);
    struct Note {
        double start, length, freq, gain;
    };
    // The chord's three voices add up, so each is softer than a note of the arpeggio.
    const Note notes[] = {
        { 0.000, 0.080, 392.00, 1.0 }, { 0.065, 0.080, 523.25, 1.0 }, { 0.130, 0.080, 659.26, 1.0 },
        { 0.195, 0.266, 783.99, 0.5 }, { 0.195, 0.266, 1046.5, 0.4 }, { 0.195, 0.266, 523.25, 0.5 },
    };
    for (const Note &n : notes) {
        double phase = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = i / kRate - n.start;
            if (t < 0 || t > n.length)
                continue;
            const double vibrato = t > 0.06 ? 1 + 0.006 * std::sin(2 * M_PI * 6 * t) : 1;
            phase += 2 * M_PI * n.freq * vibrato / kRate;
            const double decay = 0.55 + 0.45 * std::exp(-t / 0.05);
            s[i] += n.gain * voice(phase, n.freq, false) * decay * envelope(t, n.length, 0.004, 0.03);
        }
    }
    return toPcm(s, 1, 25, 100);
}

std::vector<quint8> failSound()
{
    // "Wah, wah, waaah": two falling notes and a last one that slides down and wobbles.
    std::vector<double> s(7498);
    struct Note {
        double start, length, from, to;
    };
    const Note notes[] = {
        { 0.00, 0.16, 330, 311 },
        { 0.18, 0.16, 294, 277 },
        { 0.36, 0.32, 262, 175 },
    };
    for (const Note &n : notes) {
        double phase = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = i / kRate - n.start;
            if (t < 0 || t > n.length)
                continue;
            const double u = t / n.length;
            const double wobble = n.to < 200 ? 1 + 0.03 * std::sin(2 * M_PI * 9 * t) : 1;
            const double freq = (n.from + (n.to - n.from) * u * u) * wobble;
            phase += 2 * M_PI * freq / kRate;
            const double fade = 1 - 0.45 * u * (n.to < 200); // the last note sinks away
            s[i] += voice(phase, freq, true) * fade * envelope(t, n.length, 0.012, 0.04);
        }
    }
    // Hollow square-like tones sound louder than their peaks suggest.
    return toPcm(s, 1, 30, 85);
}

} // namespace gen
