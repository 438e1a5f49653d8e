// The audio device on a web page: SDL's audio calls, fed into Web Audio.
//
// Supplies   SDL_OpenAudio, SDL_PauseAudio, SDL_CloseAudio, SDL_LockAudio, SDL_UnlockAudio and
//            SDL_MixAudio, in place of Emscripten's own (why below).
// Drops      the audio lock's work: everything runs on the page's one thread.
// Also does  holds the sound while the page is hidden, as the clock holds the program.
//
// Emscripten's own SDL audio cannot play the game's stream: it wants a power-of-two block, it
// rounds 8000 samples a second up to 22050 and plays the 8000 Hz samples at that rate (2.76
// times too fast and high), and while the page may not play sound yet it stops asking for
// samples and holds back a queue that sounds late once it may. This device plays the stream at
// its own rate and keeps pace with the clock from the moment it is opened, heard or not.
//
// The device asks the callback for blocks of DEVICE_BLOCK samples, a power of two, into a
// stream filled with silence first, as SDL 1.2 does; the mixer keeps its own 2000-sample
// blocks and serves any length. The page's audio pump (audio.js) pulls the blocks, each due
// right where the previous one ends, 150 ms ahead, and resamples them to the audio context's
// rate as one stream. Everything runs on the page's one thread, between the game's frames, so
// the audio lock has nothing to exclude.
#include <SDL.h>
#include <emscripten.h>

#include <cstdint>

namespace {

constexpr int DEVICE_BLOCK = 512;  // 64 ms at 8000 samples a second

SDL_AudioCallback device_callback = nullptr;
void* device_userdata = nullptr;
Uint8 device_stream[DEVICE_BLOCK];

}  // namespace

// Called by the page's audio pump for each block it is about to play.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint8_t* web_audio_pull() {
    for (Uint8& sample : device_stream) sample = 128;
    if (device_callback != nullptr) device_callback(device_userdata, device_stream, DEVICE_BLOCK);
    return device_stream;
}

// The pump, the resampler and the rest of the device's page side are in audio.js.
EM_JS(int, web_audio_open, (int rate, int block), {
    var pull = function() { var at = _web_audio_pull(); return HEAPU8.subarray(at, at + block); };
    return mizlAudioOpen(globalThis, Module, rate, block, pull) ? 0 : 1;
});

EM_JS(void, web_audio_play, (int on), {
    if (Module.mizlAudio) Module.mizlAudio.playing = on !== 0;
});

EM_JS(void, web_audio_close, (), {
    if (Module.mizlAudio) mizlAudioClose(Module.mizlAudio);
});

int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained) {
    if (desired == nullptr || desired->callback == nullptr || desired->format != AUDIO_U8 ||
        desired->channels != 1 || device_callback != nullptr) {
        return -1;
    }
    if (web_audio_open(desired->freq, DEVICE_BLOCK) != 0) return -1;
    device_callback = desired->callback;
    device_userdata = desired->userdata;
    if (obtained != nullptr) {
        *obtained = *desired;
        obtained->samples = DEVICE_BLOCK;
        obtained->silence = 128;
        obtained->size = DEVICE_BLOCK;
    }
    return 0;
}

void SDL_PauseAudio(int pause_on) {
    if (device_callback != nullptr) web_audio_play(pause_on == 0 ? 1 : 0);
}

void SDL_CloseAudio() {
    if (device_callback == nullptr) return;
    web_audio_close();
    device_callback = nullptr;
    device_userdata = nullptr;
}

void SDL_LockAudio() {}

void SDL_UnlockAudio() {}

// Adds src into dst around the silence level and clamps: the game mixes only unsigned 8-bit
// mono, at full volume, into a stream that starts as silence.
void SDL_MixAudio(Uint8* dst, const Uint8* src, Uint32 len, int volume) {
    for (Uint32 i = 0; i < len; ++i) {
        int level = dst[i] + (src[i] - 128) * volume / SDL_MIX_MAXVOLUME;
        if (level < 0) level = 0;
        if (level > 255) level = 255;
        dst[i] = static_cast<Uint8>(level);
    }
}
