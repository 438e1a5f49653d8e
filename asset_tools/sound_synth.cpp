// Makes the game's twelve recordings: assets/sounds/<name>.wav, unsigned 8-bit mono at 8000
// samples a second. Everything is integer arithmetic on a seeded generator of its own, so the
// files come out the same byte for byte on every machine.
//
// Sections: building blocks (oscillators, noise, envelopes) · the twelve sounds · WAV output.
//
// usage: sound_synth <output directory>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "sound/sound_catalog.hpp"

namespace {

constexpr int RATE = 8000;
constexpr int MAX_SAMPLES = 20000;
constexpr int FULL = 32768;  // unit level of oscillators and envelopes (Q15)
constexpr int PEAK = 64;     // no sample strays further than this from silence
constexpr int SILENCE_LEVEL = 128;

// ---------------------------------------------------------------------------------------------
// Building blocks

// Phase step a sample for a frequency in hundredths of a hertz.
std::uint32_t step_for(std::int64_t centi_hz) {
    return static_cast<std::uint32_t>((centi_hz << 32) / (RATE * 100));
}

// A sine from a full-turn phase, by Bhaskara's rational approximation: within 0.2 %.
std::int32_t sine(std::uint32_t phase) {
    const std::int64_t half = 1 << 15;
    const std::int64_t x = (phase >> 16) & 0x7FFF;  // position within the half turn
    const std::int64_t p = x * (half - x);
    const std::int64_t value = 16 * p * (FULL - 1) / (5 * half * half - 4 * p);
    return static_cast<std::int32_t>((phase & 0x80000000u) ? -value : value);
}

std::int32_t square(std::uint32_t phase, std::uint32_t duty) {
    return phase < duty ? FULL - 1 : -(FULL - 1);
}

std::int32_t triangle(std::uint32_t phase) {
    const std::int32_t ramp = static_cast<std::int32_t>(phase >> 16);  // 0..65535
    return ramp < 32768 ? 2 * ramp - 32767 : 98303 - 2 * ramp;
}

struct Noise {
    std::uint32_t state;
};

// xorshift32: white noise in -32767..32767.
std::int32_t noise(Noise& n) {
    n.state ^= n.state << 13;
    n.state ^= n.state >> 17;
    n.state ^= n.state << 5;
    return static_cast<std::int32_t>(n.state >> 16) - 32768;
}

// Frequency falling (or rising) from `from` to `to` along a curve that moves fast at first:
// the quadratic of the time still to go.
std::int64_t glide(std::int64_t from, std::int64_t to, int t, int duration) {
    if (t >= duration) return to;
    const std::int64_t left = static_cast<std::int64_t>(duration - t) * 65536 / duration;
    return to + (from - to) * left * left / (65536LL * 65536LL);
}

// Linear ramp 0..FULL over `length` samples.
std::int32_t ramp_up(int t, int length) {
    return t >= length ? FULL : static_cast<std::int32_t>(static_cast<std::int64_t>(t) * FULL / length);
}

// An envelope that decays by `keep` / 65536 each sample after `attack` samples of rise.
struct Decay {
    std::int64_t level;
    std::int32_t keep;
    int attack;
};

std::int32_t decay_next(Decay& d, int t) {
    if (t < d.attack) return ramp_up(t, d.attack);
    const std::int32_t out = static_cast<std::int32_t>(d.level);
    d.level = d.level * d.keep >> 16;
    return out;
}

std::int32_t scale(std::int32_t value, std::int32_t level) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(value) * level / FULL);
}

// One-pole low pass; `pull` / 65536 of the way to the input each sample.
struct LowPass {
    std::int64_t y;
};

std::int32_t low_pass(LowPass& f, std::int32_t x, std::int32_t pull) {
    f.y += (x - f.y) * pull / 65536;
    return static_cast<std::int32_t>(f.y);
}

// ---------------------------------------------------------------------------------------------
// The twelve sounds. Each writes `count` levels in -FULL..FULL; finish() fades the edges.

struct Take {
    std::int32_t level[MAX_SAMPLES];
    int count;  // samples in the file
    int play;   // samples the mixer plays; the rest stays silent
};

// A short bright zap falling in pitch.
void make_shot(Take& k) {
    std::uint32_t phase = 0;
    for (int t = 0; t < k.play; ++t) {
        phase += step_for(glide(260000, 42000, t, k.play));
        const std::int32_t tone = (square(phase, 0x60000000u) * 5 + sine(phase) * 3) / 8;
        const std::int32_t fall = FULL - ramp_up(t, k.play);
        k.level[t] = scale(scale(tone, ramp_up(t, 12)), fall * 9 / 10);
    }
}

// A short crunchy burst: coarse held noise over a buzzing low square.
void make_alien_hit(Take& k) {
    Noise n = {0x5EED0001u};
    std::uint32_t phase = 0;
    std::int32_t held = 0;
    for (int t = 0; t < k.play; ++t) {
        if (t % 3 == 0) held = noise(n);
        phase += step_for(glide(32000, 14000, t, k.play));
        const std::int32_t buzz = square(phase, 0x80000000u);
        const std::int32_t left = FULL - ramp_up(t, k.play);
        const std::int32_t level = scale(left, left);
        k.level[t] = scale((held * 6 + buzz * 3) / 8, scale(level, ramp_up(t, 8)));
    }
}

// A low rumbling explosion that decays: noise held ever longer and darkened, over a sinking
// growl.
void make_player_hit(Take& k) {
    Noise n = {0x5EED0002u};
    LowPass rumble = {0};
    std::uint32_t phase = 0;
    std::int32_t held = 0;
    Decay d = {FULL, 65502, 60};
    for (int t = 0; t < k.play; ++t) {
        const int hold = 2 + t * 14 / k.play;
        if (t % hold == 0) held = noise(n);
        const std::int32_t pull = 20000 - static_cast<std::int32_t>(static_cast<std::int64_t>(t) * 16000 / k.play);
        const std::int32_t dark = low_pass(rumble, held, pull) * 2;
        phase += step_for(glide(9000, 3500, t, k.play));
        const std::int32_t growl = sine(phase);
        const std::int32_t mix = (dark * 5 + growl * 4) / 8;
        const std::int32_t clipped = mix > FULL - 1 ? FULL - 1 : (mix < -(FULL - 1) ? -(FULL - 1) : mix);
        k.level[t] = scale(clipped, decay_next(d, t));
    }
}

// A high warbling hum.
void make_saucer(Take& k) {
    std::uint32_t lfo = 0;
    std::uint32_t phase = 0;
    for (int t = 0; t < k.play; ++t) {
        lfo += step_for(1600);
        const std::int64_t wobble = static_cast<std::int64_t>(sine(lfo)) * 24000 / FULL;
        phase += step_for(118000 + wobble);
        const std::int32_t hum = (sine(phase) * 3 + triangle(phase * 2) * 1) / 4;
        k.level[t] = scale(hum, FULL * 3 / 4);
    }
}

// A falling sweep with noise.
void make_saucer_hit(Take& k) {
    Noise n = {0x5EED0004u};
    std::uint32_t phase = 0;
    for (int t = 0; t < k.play; ++t) {
        phase += step_for(glide(180000, 12000, t, k.play));
        const std::int32_t tone = square(phase, 0x70000000u);
        const std::int32_t hiss = noise(n);
        const std::int32_t left = FULL - ramp_up(t, k.play);
        k.level[t] = scale((tone * 5 + hiss * 3) / 8, scale(left, ramp_up(t, 16)) * 9 / 10);
    }
}

// A quick rising chirp.
void make_start(Take& k) {
    std::uint32_t phase = 0;
    for (int t = 0; t < k.play; ++t) {
        // rising: the glide's curve run backwards, slow at first and quick at the top
        phase += step_for(glide(220000, 25000, k.play - t, k.play));
        const std::int32_t tone = (sine(phase) * 3 + triangle(phase) * 1) / 4;
        k.level[t] = scale(tone, FULL * 4 / 5);
    }
}

struct Note {
    int start;
    int length;
    std::int64_t centi_hz;
};

// Notes of a square-ish voice, each with its own attack, decay and release.
void play_notes(Take& k, const Note* notes, int note_count, std::uint32_t duty,
                std::int32_t keep, bool soft) {
    for (int t = 0; t < k.count; ++t) k.level[t] = 0;
    for (int i = 0; i < note_count; ++i) {
        const Note& note = notes[i];
        std::uint32_t phase = 0;
        std::uint32_t vibrato = 0;
        Decay d = {FULL, keep, 40};
        for (int t = 0; t < note.length && note.start + t < k.play; ++t) {
            vibrato += step_for(550);
            const std::int64_t bend = t > 2400 ? static_cast<std::int64_t>(sine(vibrato)) * note.centi_hz / (FULL * 120) : 0;
            phase += step_for(note.centi_hz + bend);
            const std::int32_t tone = soft ? (triangle(phase) * 3 + sine(phase)) / 4
                                           : (square(phase, duty) + triangle(phase)) / 2;
            const int release_left = note.length - t;
            std::int32_t level = decay_next(d, t);
            if (release_left < 60) level = scale(level, ramp_up(release_left, 60));
            k.level[note.start + t] += scale(tone, level * 4 / 5);
        }
    }
}

// A short cheerful jingle: up the major chord, a skip back, and the top note held.
void make_game_start(Take& k) {
    const Note notes[] = {
        {0, 1100, 52325},    {1200, 1100, 65926}, {2400, 1100, 78399},
        {3600, 1900, 104650}, {5600, 1100, 78399}, {6800, 10600, 104650},
    };
    play_notes(k, notes, 6, 0x40000000u, 65528, false);
}

// A slow falling phrase: three notes down, the last sagging lower as it fades.
void make_game_over(Take& k) {
    const Note notes[] = {
        {0, 3000, 39200},
        {3200, 3000, 31113},
    };
    play_notes(k, notes, 2, 0x80000000u, 65530, true);
    std::uint32_t phase = 0;
    Decay d = {FULL, 65532, 40};
    const int start = 6400;
    const int length = k.play - start;
    for (int t = 0; t < length; ++t) {
        phase += step_for(glide(22000, 26163, length - t, length));
        const std::int32_t tone = (triangle(phase) * 3 + sine(phase)) / 4;
        const std::int32_t tail = scale(decay_next(d, t), FULL - ramp_up(t, length));
        k.level[start + t] = scale(tone, tail * 4 / 5);
    }
}

// A low thump: a sine dropping fast onto its pitch, with a touch of edge so small speakers
// carry it.
void make_march(Take& k, std::int64_t centi_hz) {
    std::uint32_t phase = 0;
    Decay d = {FULL, 65430, 24};
    for (int t = 0; t < k.play; ++t) {
        phase += step_for(glide(centi_hz * 5 / 2, centi_hz, t, 320));
        const std::int32_t tone = (sine(phase) * 5 + triangle(phase) * 2 + square(phase, 0x80000000u)) / 8;
        k.level[t] = scale(tone, decay_next(d, t) * 19 / 20);
    }
}

// Fades the first and last samples of the played part so no sound starts or stops with a
// click, and quantises to 8 bits around silence.
void finish(const Take& k, std::uint8_t* out) {
    constexpr int FADE_IN = 8;
    constexpr int FADE_OUT = 48;
    for (int t = 0; t < k.count; ++t) {
        std::int32_t level = 0;
        if (t < k.play - 1) {
            level = k.level[t];
            if (t < FADE_IN) level = scale(level, ramp_up(t, FADE_IN));
            const int left = k.play - 1 - t;
            if (left < FADE_OUT) level = scale(level, ramp_up(left, FADE_OUT));
        }
        std::int32_t offset = static_cast<std::int32_t>(static_cast<std::int64_t>(level) * PEAK / FULL);
        if (offset > PEAK) offset = PEAK;
        if (offset < -PEAK) offset = -PEAK;
        out[t] = static_cast<std::uint8_t>(SILENCE_LEVEL + offset);
    }
}

// ---------------------------------------------------------------------------------------------
// WAV output: a plain 44-byte RIFF header, 8-bit PCM, and the pad byte RIFF wants after an odd
// data chunk.

void put_u32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void put_u16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

bool write_wav(const char* path, const std::uint8_t* samples, std::uint32_t count) {
    std::uint8_t header[44];
    const std::uint32_t pad = count & 1u;
    std::memcpy(header, "RIFF", 4);
    put_u32(header + 4, 36 + count + pad);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put_u32(header + 16, 16);
    put_u16(header + 20, 1);  // PCM
    put_u16(header + 22, 1);  // mono
    put_u32(header + 24, RATE);
    put_u32(header + 28, RATE);  // bytes a second
    put_u16(header + 32, 1);     // bytes a frame
    put_u16(header + 34, 8);     // bits a sample
    std::memcpy(header + 36, "data", 4);
    put_u32(header + 40, count);
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    ok = ok && std::fwrite(samples, 1, count, file) == count;
    const std::uint8_t zero = 0;
    if (pad != 0) ok = ok && std::fwrite(&zero, 1, 1, file) == 1;
    return std::fclose(file) == 0 && ok;
}

Take take;
std::uint8_t samples[MAX_SAMPLES];

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_synth <output directory>\n");
        return 2;
    }
    for (int sound = 0; sound < SOUND_COUNT; ++sound) {
        take.count = static_cast<int>(sound_sample_count(sound));
        take.play = play_length(SOUND_STORED_SIZE[sound]);
        for (int t = 0; t < MAX_SAMPLES; ++t) take.level[t] = 0;
        switch (sound) {
        case SND_GAME_OVER: make_game_over(take); break;
        case SND_ALIEN_HIT: make_alien_hit(take); break;
        case SND_PLAYER_HIT: make_player_hit(take); break;
        case SND_SAUCER: make_saucer(take); break;
        case SND_SAUCER_HIT: make_saucer_hit(take); break;
        case SND_START: make_start(take); break;
        case SND_SHOT: make_shot(take); break;
        case SND_GAME_START: make_game_start(take); break;
        case SND_MARCH_1: make_march(take, 11000); break;
        case SND_MARCH_2: make_march(take, 9800); break;
        case SND_MARCH_3: make_march(take, 8730); break;
        case SND_MARCH_4: make_march(take, 7780); break;
        }
        finish(take, samples);
        char path[1024];
        std::snprintf(path, sizeof path, "%s/%s.wav", argv[1], SOUND_FILE_NAME[sound]);
        if (!write_wav(path, samples, static_cast<std::uint32_t>(take.count))) {
            std::fprintf(stderr, "%s: cannot write\n", path);
            return 1;
        }
    }
    return 0;
}
