// The four-voice mixer. The audio thread owns the mix buffers and the selector; the main thread
// touches a voice only under SDL's audio lock, which SDL also holds around every callback.
#include "sound/mixer.hpp"

#include <SDL.h>

#include <cstring>

#include "sound/sound_catalog.hpp"
#include "sound/sound_device.hpp"

SoundChannel channels[VOICE_COUNT];
std::uint8_t mix_buffer[2][MIX_BLOCK];
std::int32_t ready_selector = 0;

// Samples of the ready block already handed to the device. The device may ask for streams of
// any length, so a block can be handed over across several callbacks, or several blocks in one.
static std::int32_t ready_position = 0;

// Whether SDL_OpenAudio succeeded, and whether the close then gave up on the device.
static bool device_open = false;
static bool device_left_open = false;

// How long the shut-down waits for the sound device to close. A device that plays closes within
// a block (250 ms), when SDL's audio thread next comes round; one that takes longer than six
// blocks is held by a sound server that no longer answers.
static constexpr std::uint32_t AUDIO_CLOSE_WAIT_MS = 1500;

static void mix_into(std::uint8_t* target) {
    std::int32_t sums[MIX_BLOCK] = {};
    bool any_active = false;
    for (SoundChannel& voice : channels) {
        if (voice.remaining <= 0) continue;
        any_active = true;
        for (std::int32_t i = 0; i < MIX_BLOCK; ++i) {
            sums[i] += voice.data[voice.length - voice.remaining] - SILENCE;
            voice.remaining -= 1;
            if (voice.remaining < 1) {
                if (voice.loop == 0) break;
                voice.remaining = voice.length;
            }
        }
    }
    if (!any_active) {
        for (std::int32_t i = 0; i < MIX_BLOCK; ++i) target[i] = SILENCE;
        return;
    }
    for (std::int32_t i = 0; i < MIX_BLOCK; ++i) {
        std::int32_t level = sums[i] + SILENCE;
        if (level < 0) level = 0;
        if (level > 255) level = 255;
        target[i] = static_cast<std::uint8_t>(level);
    }
}

void mix_next_block() { mix_into(mix_buffer[ready_selector]); }

void mixer_prime() {
    for (SoundChannel& voice : channels) {
        voice.remaining = 0;
        voice.loop = 0;
    }
    mix_into(mix_buffer[1]);
    ready_selector = 0;
    ready_position = 0;
    mix_next_block();
    SDL_PauseAudio(0);
}

// Each time the ready block runs out, the other buffer becomes the ready one and is mixed at
// once, so whatever is mixed reaches the device right after the block that was playing: with
// 2000-byte streams that is one callback later, and one block of latency stays (give or
// take part of a stream with the 2048-byte streams of sdl12-compat's dummy driver).
void audio_callback(void* userdata, std::uint8_t* stream, int len) {
    (void)userdata;
    while (len > 0) {
        int count = MIX_BLOCK - ready_position;
        if (count > len) count = len;
        SDL_MixAudio(stream, mix_buffer[ready_selector] + ready_position,
                     static_cast<Uint32>(count), SDL_MIX_MAXVOLUME);
        stream += count;
        len -= count;
        ready_position += count;
        if (ready_position == MIX_BLOCK) {
            ready_selector = 1 - ready_selector;
            ready_position = 0;
            mix_next_block();
        }
    }
}

// sdl12-compat (which calls itself 1.2.50 and later) hands the stream to SDL2, and SDL2 2.26's
// dummy driver, the usual way to silence a game, runs its device in periods of its own: SDL2
// then rebuffers the game's 2000-sample streams through a buffer of 8000 bytes, which it
// overruns on every block, and the quit aborts on the broken heap. Asked for a power of two,
// 2048, it takes the request as it is; the mixer goes on filling blocks of 2000, which the
// callback hands over across stream lengths. Every other driver, and classic SDL 1.2 with
// every driver, takes 2000 as it is and keeps it.
static Uint16 device_stream_samples() {
    const SDL_version* linked = SDL_Linked_Version();
    const bool on_sdl2 = linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
    char driver[32] = "";
    const bool dummy = SDL_AudioDriverName(driver, sizeof driver) != nullptr &&
                       std::strcmp(driver, "dummy") == 0;
    return on_sdl2 && dummy ? 2048 : MIX_BLOCK;
}

int audio_open() {
    SDL_AudioSpec wanted = {};
    wanted.freq = MIX_RATE;
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = device_stream_samples();
    wanted.callback = audio_callback;
    wanted.userdata = nullptr;
    // No obtained spec: SDL converts to whatever the device wants and the callback keeps U8.
    if (SDL_OpenAudio(&wanted, nullptr) < 0) return 1;
    device_open = true;
    device_left_open = false;
    mixer_prime();
    sound_catalog_bind();
    return 0;
}

int audio_close() {
    if (!device_open) {
        SDL_CloseAudio();
    } else if (!close_sound_device(AUDIO_CLOSE_WAIT_MS)) {
        // The audio thread may still wake and run the callback: the voices are left to it.
        device_left_open = true;
        return 0;
    }
    device_open = false;
    for (SoundChannel& voice : channels) {
        voice.remaining = 0;
        voice.loop = 0;
    }
    return 0;
}

void start_sound(int voice, int sound) {
    SDL_LockAudio();
    SoundChannel& channel = channels[voice];
    channel.data = sound_table[sound].samples;
    channel.remaining = play_length(sound_table[sound].stored_size);
    channel.length = channel.remaining;
    channel.loop = 0;
    SDL_UnlockAudio();
}

void stop_sound(int voice) {
    SDL_LockAudio();
    channels[voice].remaining = 0;
    channels[voice].loop = 0;
    SDL_UnlockAudio();
}

bool audio_left_open() { return device_left_open; }
