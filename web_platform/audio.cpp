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
// blocks and serves any length. Each block becomes one Web Audio buffer at the stream's own
// rate (the browser resamples it), started right where the previous one ends, about
// LEAD_SECONDS ahead. Everything runs on the page's one thread, between the game's frames, so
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

EM_JS(int, web_audio_open, (int rate, int block), {
    var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return 1;
    var device = {
        context: null,
        rate: rate,
        block: block,
        seconds: block / rate,
        lead: 0.15,
        playing: false,
        next: 0,      // context time at which the next block starts
        unheard: 0,   // performance.now() at which the next unheard block is due
        timer: null
    };
    function tell() {
        if (typeof Module.onAudioState === 'function') {
            Module.onAudioState(device.context ? device.context.state : 'waiting');
        }
    }
    // A browser lets a page make sound only after a key or click on it, so the context is made
    // (or resumed) on the first one; before that no context exists and the page says why. A
    // finger on a touch screen counts only once it lifts, hence the pointerup as well.
    device.allow = function() {
        if (!device.context) {
            device.context = new Context();
            device.context.addEventListener('statechange', tell);
        } else if (device.context.state === 'suspended') {
            device.context.resume();
        }
        tell();
    };
    // Until then, and whenever the browser holds the sound back, the stream still runs at the
    // clock's pace and its blocks are dropped, so the first sound heard is the one the game is
    // playing at that moment.
    // While the page is hidden the program is held (clock.cpp) and so is its sound: nothing is
    // pulled or scheduled, and once the page is shown the stream goes on from where it was,
    // with no backlog of the hidden time.
    device.pump = function() {
        if (!device.playing) return;
        if (Module.mizlClock && Module.mizlClock.held()) {
            device.unheard = 0;
            return;
        }
        var context = device.context;
        if (!context || context.state !== 'running') {
            var now = performance.now();
            if (device.unheard === 0) device.unheard = now;
            while (device.unheard < now + device.lead * 1000) {
                _web_audio_pull();
                device.unheard += device.seconds * 1000;
            }
            device.next = 0;
            return;
        }
        device.unheard = 0;
        var start = context.currentTime + 0.02;
        if (device.next < start) device.next = start;
        while (device.next < context.currentTime + device.lead) {
            var samples = _web_audio_pull();
            var buffer = context.createBuffer(1, device.block, device.rate);
            var data = buffer.getChannelData(0);
            for (var i = 0; i < device.block; i++) data[i] = (HEAPU8[samples + i] - 128) / 128;
            var source = context.createBufferSource();
            source.buffer = buffer;
            source.connect(context.destination);
            source.start(device.next);
            device.next += device.seconds;
        }
    };
    if (navigator.userActivation && navigator.userActivation.hasBeenActive) device.allow();
    document.addEventListener('keydown', device.allow, true);
    document.addEventListener('pointerdown', device.allow, true);
    document.addEventListener('pointerup', device.allow, true);
    device.timer = setInterval(device.pump, 10);
    Module.mizlAudio = device;
    tell();
    return 0;
});

EM_JS(void, web_audio_play, (int on), {
    var device = Module.mizlAudio;
    if (device) device.playing = on !== 0;
});

EM_JS(void, web_audio_close, (), {
    var device = Module.mizlAudio;
    if (!device) return;
    clearInterval(device.timer);
    document.removeEventListener('keydown', device.allow, true);
    document.removeEventListener('pointerdown', device.allow, true);
    document.removeEventListener('pointerup', device.allow, true);
    device.playing = false;
    if (device.context) device.context.close();
    Module.mizlAudio = null;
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
