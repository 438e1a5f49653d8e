// The mixer: the mixing rule, the hand-over of blocks to streams of any length, and the real
// SDL audio device on the dummy and disk drivers and without any device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "sound/mixer.hpp"
#include "support/lock_seams.hpp"
#include "support/test_support.hpp"
#include "sound/sound_catalog.hpp"

namespace {

// A recording for the tests: `length` samples of a pattern that never repeats within a block
// and stays within the range the game's recordings use.
struct TestSound {
    std::uint8_t samples[12000];
};

TestSound pattern_sound() {
    TestSound s;
    for (int i = 0; i < 12000; ++i) s.samples[i] = static_cast<std::uint8_t>(70 + (i * 37) % 117);
    return s;
}

const TestSound PATTERN = pattern_sound();

void set_voice(int voice, const std::uint8_t* data, int length, int loop = 0) {
    channels[voice] = {data, length, length, loop};
}

void silence_voices() {
    for (SoundChannel& voice : channels) voice = {nullptr, 0, 0, 0};
}

// Mixes one block into the buffer the selector names and returns it.
std::vector<std::uint8_t> mix_block() {
    mix_next_block();
    const std::uint8_t* block = mix_buffer[ready_selector];
    return std::vector<std::uint8_t>(block, block + MIX_BLOCK);
}

std::vector<std::uint8_t> filled(int count, std::uint8_t value) {
    return std::vector<std::uint8_t>(count, value);
}

// A block of silence that begins with the `count` samples at `samples`.
std::vector<std::uint8_t> block_starting_with(const std::uint8_t* samples, int count) {
    std::vector<std::uint8_t> block = filled(MIX_BLOCK, SILENCE);
    for (int i = 0; i < count; ++i) block[i] = samples[i];
    return block;
}

class MixingRule : public ::testing::Test {
protected:
    void SetUp() override {
        audio_close();  // no audio thread may mix alongside
        silence_voices();
        ready_selector = 1;
    }
};

TEST_F(MixingRule, NoVoiceSoundingGivesSilenceOverWhateverTheBufferHeld) {
    for (std::uint8_t& sample : mix_buffer[1]) sample = 7;
    EXPECT_EQ(mix_block(), filled(MIX_BLOCK, SILENCE));
}

TEST_F(MixingRule, VoicesAddAsOffsetsFromSilenceAndClampToEightBits) {
    struct Case {
        std::uint8_t levels[VOICE_COUNT];
        std::uint8_t expected;
    };
    const Case cases[] = {
        {{255, 255, 255, 255}, 255},  // 4 * 127 + 128 = 636
        {{0, 0, 0, 0}, 0},            // -512 + 128
        {{128, 128, 128, 128}, 128},  // silence adds nothing
        {{200, 128, 128, 128}, 200},
        {{160, 160, 160, 128}, 224},
        {{192, 192, 64, 128}, 192},
        {{192, 192, 192, 128}, 255},
        {{64, 64, 64, 30}, 0},
    };
    static std::uint8_t levels[VOICE_COUNT][MIX_BLOCK];
    for (const Case& c : cases) {
        for (int v = 0; v < VOICE_COUNT; ++v) {
            for (std::uint8_t& sample : levels[v]) sample = c.levels[v];
            set_voice(v, levels[v], MIX_BLOCK);
        }
        EXPECT_EQ(mix_block(), filled(MIX_BLOCK, c.expected))
            << int(c.levels[0]) << " " << int(c.levels[1]) << " " << int(c.levels[2]) << " "
            << int(c.levels[3]);
    }
}

TEST_F(MixingRule, SoundEndingMidBlockLeavesTheRestSilentAndTheVoiceIdle) {
    set_voice(2, PATTERN.samples, 500);
    EXPECT_EQ(mix_block(), block_starting_with(PATTERN.samples, 500));
    EXPECT_EQ(channels[2].remaining, 0);
    EXPECT_EQ(mix_block(), filled(MIX_BLOCK, SILENCE));
}

TEST_F(MixingRule, LongSoundCarriesOnInTheNextBlock) {
    set_voice(0, PATTERN.samples, 3000);
    mix_block();
    EXPECT_EQ(mix_block(), block_starting_with(PATTERN.samples + 2000, 1000));
}

TEST_F(MixingRule, LoopingVoiceWrapsWithinTheBlockAndNeverStops) {
    set_voice(3, PATTERN.samples, 300, 1);
    for (int block = 0; block < 3; ++block) {
        const std::vector<std::uint8_t> out = mix_block();
        for (int i = 0; i < MIX_BLOCK; ++i) {
            ASSERT_EQ(out[i], PATTERN.samples[(block * MIX_BLOCK + i) % 300]) << block << " " << i;
        }
    }
    EXPECT_GT(channels[3].remaining, 0);
}

TEST_F(MixingRule, StartSoundCutsOffTheVoiceAndPlaysTheNewSoundFromItsStart) {
    sound_catalog_bind();
    start_sound(1, SND_GAME_START);
    mix_block();
    start_sound(1, SND_ALIEN_HIT);
    EXPECT_EQ(channels[1].loop, 0);
    const std::uint8_t* hit = SOUND_BLOCKS[SND_ALIEN_HIT];
    const int length = play_length(SOUND_STORED_SIZE[SND_ALIEN_HIT]);
    EXPECT_EQ(mix_block(), block_starting_with(hit, length));

    start_sound(1, SND_GAME_START);
    mix_block();
    start_sound(1, SND_GAME_START);
    const std::uint8_t* jingle = SOUND_BLOCKS[SND_GAME_START];
    EXPECT_EQ(mix_block(), std::vector<std::uint8_t>(jingle, jingle + MIX_BLOCK));
}

TEST_F(MixingRule, StopSoundSilencesAVoiceAndLeavesAnIdleOneAsItWas) {
    set_voice(0, PATTERN.samples, 5000);
    mix_block();
    stop_sound(0);
    EXPECT_EQ(mix_block(), filled(MIX_BLOCK, SILENCE));

    set_voice(1, PATTERN.samples, 400);
    mix_block();
    stop_sound(1);
    EXPECT_EQ(channels[1].data, PATTERN.samples);
    EXPECT_EQ(channels[1].length, 400);
    EXPECT_EQ(channels[1].remaining, 0);
    EXPECT_EQ(mix_block(), filled(MIX_BLOCK, SILENCE));
}

// The audio thread may run a callback between any two stores of the main thread; only the lock
// keeps it from mixing a half-changed voice. Each start and each stop is one lock pair, with
// every change of the voices made inside it.
TEST_F(MixingRule, EachStartAndStopChangesTheVoicesInsideOneLockPair) {
    sound_catalog_bind();
    struct Change {
        const char* what;
        void (*run)();
    };
    const Change changes[] = {
        {"start on an idle voice", [] { start_sound(2, SND_SAUCER); }},
        {"start over a sounding voice", [] { start_sound(2, SND_SAUCER_HIT); }},
        {"stop a sounding voice", [] { stop_sound(2); }},
        {"stop an idle voice", [] { stop_sound(2); }},
        {"start another voice", [] { start_sound(0, SND_SHOT); }},
        {"stop it", [] { stop_sound(0); }},
    };
    for (const Change& c : changes) {
        SoundChannel before[VOICE_COUNT];
        std::copy(channels, channels + VOICE_COUNT, before);
        audio_lock_log_reset();
        c.run();
        const AudioLockLog& log = audio_lock_log();
        EXPECT_EQ(log.locks, 1) << c.what;
        EXPECT_EQ(log.unlocks, 1) << c.what;
        EXPECT_EQ(log.deepest, 1) << c.what;
        EXPECT_TRUE(voices_equal(log.at_lock, before)) << c.what << ": changed before the lock";
        EXPECT_TRUE(voices_equal(log.at_unlock, channels)) << c.what << ": changed after the unlock";
    }
    EXPECT_EQ(channels[2].remaining, 0);
    EXPECT_EQ(channels[0].remaining, 0);
}

TEST_F(MixingRule, PrimingStopsEveryVoiceAndLeavesBothBlocksSilent) {
    for (int v = 0; v < VOICE_COUNT; ++v) set_voice(v, PATTERN.samples, 4000, 1);
    for (std::uint8_t& sample : mix_buffer[0]) sample = 9;
    for (std::uint8_t& sample : mix_buffer[1]) sample = 9;
    mixer_prime();
    EXPECT_EQ(ready_selector, 0);
    for (const SoundChannel& voice : channels) {
        EXPECT_EQ(voice.remaining, 0);
        EXPECT_EQ(voice.loop, 0);
        EXPECT_EQ(voice.data, PATTERN.samples);
        EXPECT_EQ(voice.length, 4000);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(mix_buffer[0], mix_buffer[0] + MIX_BLOCK), filled(MIX_BLOCK, SILENCE));
    EXPECT_EQ(std::vector<std::uint8_t>(mix_buffer[1], mix_buffer[1] + MIX_BLOCK), filled(MIX_BLOCK, SILENCE));
}

// The callback runs with the device open on the dummy driver (SDL_MixAudio mixes in the
// device's format), and the test holds the audio lock throughout, so SDL's own audio thread
// never runs a callback in between.
class Callback : public ::testing::Test {
protected:
    void SetUp() override {
        audio_close();
        ASSERT_EQ(audio_open(), 0);
        SDL_LockAudio();
        mixer_prime();
    }
    void TearDown() override {
        SDL_UnlockAudio();
        audio_close();
    }
};

constexpr int GUARD = 16;
constexpr std::uint8_t GUARD_BYTE = 0xA5;

// Runs callbacks of `stream_len` bytes until `total` bytes have been handed over; each stream
// starts as silence, as SDL hands it, and is followed by guard bytes that must survive.
std::vector<std::uint8_t> run_streams(int stream_len, int total) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> stream(stream_len + GUARD);
    while (static_cast<int>(out.size()) < total) {
        for (int i = 0; i < stream_len; ++i) stream[i] = SILENCE;
        for (int i = 0; i < GUARD; ++i) stream[stream_len + i] = GUARD_BYTE;
        audio_callback(nullptr, stream.data(), stream_len);
        for (int i = 0; i < GUARD; ++i) {
            EXPECT_EQ(stream[stream_len + i], GUARD_BYTE) << "written past a stream of " << stream_len;
        }
        out.insert(out.end(), stream.begin(), stream.begin() + stream_len);
    }
    out.resize(total);
    return out;
}

TEST_F(Callback, EveryStreamLengthHandsOverTheSameSamplesOneBlockLate) {
    constexpr int SOUND = 9000;
    constexpr int TOTAL = 14000;
    std::vector<std::uint8_t> expected = filled(TOTAL, SILENCE);
    for (int i = 0; i < SOUND; ++i) expected[MIX_BLOCK + i] = PATTERN.samples[i];  // after the primed block
    for (int stream_len : {2000, 512, 2048, 3000, 1}) {
        mixer_prime();
        set_voice(0, PATTERN.samples, SOUND);
        EXPECT_EQ(run_streams(stream_len, TOTAL), expected) << "streams of " << stream_len;
    }
}

TEST_F(Callback, SoundStartedRightAfterACallbackReachesTheStreamAtTheCallbackAfterNext) {
    run_streams(MIX_BLOCK, MIX_BLOCK);
    set_voice(1, PATTERN.samples, 3000);
    EXPECT_EQ(run_streams(MIX_BLOCK, MIX_BLOCK), filled(MIX_BLOCK, SILENCE));
    EXPECT_EQ(channels[1].remaining, 1000) << "first mixed at the next callback";
    EXPECT_EQ(run_streams(MIX_BLOCK, MIX_BLOCK),
              std::vector<std::uint8_t>(PATTERN.samples, PATTERN.samples + MIX_BLOCK));
}

// ---------------------------------------------------------------------------------------------
// The real device. SDL's audio thread runs on the real clock, so these wait in real time.

bool wait_until(const auto& done, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; ++waited) {
        SDL_LockAudio();
        const bool ok = done();
        SDL_UnlockAudio();
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Reopens the device on another driver for one test and puts the dummy driver back after.
class AudioDriver : public ::testing::Test {
protected:
    void use_driver(const char* name) {
        audio_close();  // also shuts SDL's audio subsystem, so the next open reads the driver
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    void TearDown() override {
        audio_close();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
};

TEST_F(AudioDriver, DummyDeviceOpensAndRunsTheCallback) {
    use_driver("dummy");
    ASSERT_EQ(audio_open(), 0);
    start_sound(1, SND_GAME_START);
    const std::int32_t length = play_length(SOUND_STORED_SIZE[SND_GAME_START]);
    EXPECT_TRUE(wait_until([&] { return channels[1].remaining < length; }, 10000));
}

TEST_F(AudioDriver, WithoutAnyDeviceOpenFailsAndTheGameStaysSilent) {
    use_driver("no-such-audio-driver");
    EXPECT_EQ(audio_open(), 1);
    start_sound(0, SND_SHOT);
    stop_sound(2);
    const std::int32_t length = play_length(SOUND_STORED_SIZE[SND_SHOT]);
    EXPECT_EQ(channels[0].remaining, length);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(channels[0].remaining, length) << "no callback may run without a device";
}

// The disk driver writes what SDL hands the device to a file. Every callback after the start
// mixes 2000 more samples of the jingle, so the voice's remaining count tells exactly how many
// callbacks ran since, however slowly this thread polls: with k of them, the file ends with the
// jingle's first k - 1 blocks, and the block before them, mixed before the start, is silent.
TEST_F(AudioDriver, DiskDeviceReceivesASoundOneBlockAfterItWasMixed) {
    char dir[] = "/tmp/mizl_disk_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/device.raw";
    use_driver("disk");
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "400", 1);  // ms between blocks
    ASSERT_EQ(audio_open(), 0);

    const std::int32_t length = play_length(SOUND_STORED_SIZE[SND_GAME_START]);
    SDL_LockAudio();
    start_sound(1, SND_GAME_START);
    SDL_UnlockAudio();
    ASSERT_TRUE(wait_until([&] { return channels[1].remaining <= length - 2 * MIX_BLOCK; }, 20000));
    SDL_LockAudio();
    const int callbacks = (length - channels[1].remaining) / MIX_BLOCK;
    SDL_UnlockAudio();
    audio_close();  // right after a callback: the next one is 400 ms away

    const std::vector<std::uint8_t> device = read_file(path);
    std::remove(path.c_str());
    rmdir(dir);
    ASSERT_EQ(device.size() % MIX_BLOCK, 0u);
    const int blocks = static_cast<int>(device.size() / MIX_BLOCK);
    ASSERT_GE(blocks, callbacks);
    const std::uint8_t* jingle = SOUND_BLOCKS[SND_GAME_START];
    const int first = blocks - (callbacks - 1);  // where the jingle's first block must stand
    EXPECT_EQ(std::vector<std::uint8_t>(device.begin() + (first - 1) * MIX_BLOCK,
                                        device.begin() + first * MIX_BLOCK),
              filled(MIX_BLOCK, SILENCE));
    for (int b = first; b < blocks; ++b) {
        const std::uint8_t* expected = jingle + (b - first) * MIX_BLOCK;
        EXPECT_EQ(std::vector<std::uint8_t>(device.begin() + b * MIX_BLOCK,
                                            device.begin() + (b + 1) * MIX_BLOCK),
                  std::vector<std::uint8_t>(expected, expected + MIX_BLOCK))
            << "block " << b << " of " << blocks;
    }
}

}  // namespace
