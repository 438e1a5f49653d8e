// The sound catalog and its recordings: sizes, voices and play lengths, the stored blocks the
// build compiled from assets/sounds/, the shape of every recording, and the two sound tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "sound/mixer.hpp"
#include "support/test_support.hpp"
#include "sound/sound_catalog.hpp"

namespace {

// True only when every byte was written and the close succeeded too; the close can fail on its
// own, because buffered bytes may reach the disk only then.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close stands first in the condition so that it runs even after a short write; the other
    // way round, a failed write would leak the file.
    return std::fclose(file) == 0 && ok;
}

std::string recording_path(int sound) {
    return std::string(MIZL_SOURCE_DIR) + "/assets/sounds/" + SOUND_FILE_NAME[sound] + ".wav";
}

// Little-endian, put together byte by byte, so the address needs no alignment: 40 1F 00 00 reads
// as 0x1F40, or 8000. The top byte is widened to unsigned before its shift because a value of 0x80
// or more would not fit a signed int.
std::uint32_t get_u32(const std::uint8_t* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

std::uint32_t get_u16(const std::uint8_t* at) { return at[0] | (at[1] << 8); }

// The sound tools sit in the build's asset_tools/ folder, beside the programs' src/.
std::string tool_path(const char* name) {
    // Drops the last two parts of the program's path: /b/src/prog becomes /b/src, then /b, and the
    // tool is looked for in /b/asset_tools/.
    std::string program = MIZL_PROGRAM_PATH;
    program = program.substr(0, program.rfind('/'));
    return program.substr(0, program.rfind('/')) + "/asset_tools/" + name;
}

// A scratch directory that lives as long as the object and is deleted with its contents. Keep it
// as a plain local: a copy would delete the same directory when it goes out of scope.
struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. On failure the path stays empty, which callers can test.
        char name[] = "/tmp/mizl_sounds_XXXXXX";
        path = mkdtemp(name) != nullptr ? name : "";
    }
    ~TempDir() {
        if (std::system(("rm -rf '" + path + "'").c_str()) != 0) path.clear();
    }
};

// ---------------------------------------------------------------------------------------------
// The catalog

TEST(SoundCatalog, PlayLengthsAndVoicesFollowTheTable) {
    struct Row {
        int sound;
        int voice;
        std::int32_t play;
    };
    // The play lengths are written out as numbers, not computed, so a change to either the stored
    // sizes or play_length shows up here.
    const Row rows[] = {
        {SND_GAME_OVER, 2, 10016}, {SND_ALIEN_HIT, 1, 420},   {SND_PLAYER_HIT, 0, 3956},
        {SND_SAUCER, 3, 2732},     {SND_SAUCER_HIT, 3, 2364}, {SND_START, 2, 2636},
        {SND_SHOT, 0, 788},        {SND_GAME_START, 1, 17480}, {SND_MARCH_1, 2, 996},
        {SND_MARCH_2, 2, 852},     {SND_MARCH_3, 2, 956},     {SND_MARCH_4, 2, 908},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(play_length(SOUND_STORED_SIZE[row.sound]), row.play) << SOUND_FILE_NAME[row.sound];
        EXPECT_EQ(SOUND_VOICE[row.sound], row.voice) << SOUND_FILE_NAME[row.sound];
    }
}

TEST(SoundCatalog, StartSoundTakesTheBoundBlockAndItsPlayLength) {
    // The channels are read below without the audio lock, so no callback may be running: it could
    // use up samples between the start and the checks.
    audio_close();
    sound_catalog_bind();
    start_sound(3, SND_SAUCER_HIT);
    EXPECT_EQ(channels[3].data, SOUND_BLOCKS[SND_SAUCER_HIT]);
    EXPECT_EQ(channels[3].remaining, 2364);
    EXPECT_EQ(channels[3].length, 2364);
    stop_sound(3);
}

TEST(SoundCatalog, MarchNotesRunOnVoiceTwoFromTheFirstMarchSound) {
    audio_close();
    sound_catalog_bind();
    for (int note = 0; note < 4; ++note) {
        // Emptied before every note, so that a call that did nothing leaves a null block and fails
        // instead of passing on what an earlier note left.
        channels[2] = {nullptr, 0, 0, 0};
        play_march_note(note);
        // Holds only while the four march sounds have consecutive numbers in the catalog, in note
        // order.
        EXPECT_EQ(channels[2].data, SOUND_BLOCKS[SND_MARCH_1 + note]) << note;
        EXPECT_EQ(channels[2].remaining, play_length(SOUND_STORED_SIZE[SND_MARCH_1 + note])) << note;
    }
    stop_sound(2);
}

// Each block's trailer sits right after its samples, so finding it there, naming its own
// sound and hashing the samples before it, shows the block has its stored size.
TEST(SoundCatalog, EveryStoredBlockEndsInItsTrailer) {
    for (int sound = 0; sound < SOUND_COUNT; ++sound) {
        const std::uint8_t* block = SOUND_BLOCKS[sound];
        ASSERT_NE(block, nullptr) << sound;
        const std::uint32_t count = sound_sample_count(sound);
        const std::uint8_t* trailer = block + count;
        SCOPED_TRACE(SOUND_FILE_NAME[sound]);
        EXPECT_EQ(std::memcmp(trailer + TRAILER_TAG_AT, SOUND_TRAILER_TAG, 4), 0);
        EXPECT_EQ(trailer[TRAILER_FORMAT_AT], SOUND_TRAILER_FORMAT);
        EXPECT_EQ(trailer[TRAILER_ID_AT], sound);
        EXPECT_EQ(trailer[TRAILER_VOICE_AT], SOUND_VOICE[sound]);
        EXPECT_EQ(trailer[TRAILER_BITS_AT], 8);
        EXPECT_EQ(get_u32(trailer + TRAILER_RATE_AT), 8000u);
        EXPECT_EQ(get_u32(trailer + TRAILER_COUNT_AT), count);
        EXPECT_STREQ(reinterpret_cast<const char*>(trailer + TRAILER_NAME_AT), SOUND_FILE_NAME[sound]);
        // The hash covers the samples alone; the trailer that holds it starts at block + count and
        // is left out.
        EXPECT_EQ(get_u32(trailer + TRAILER_HASH_AT), sound_hash(block, count));
    }
}

// ---------------------------------------------------------------------------------------------
// The recordings

TEST(SoundRecordings, EveryWavIsPlainEightBitMonoAndMatchesItsCompiledBlock) {
    for (int sound = 0; sound < SOUND_COUNT; ++sound) {
        SCOPED_TRACE(SOUND_FILE_NAME[sound]);
        const std::vector<std::uint8_t> wav = read_file(recording_path(sound));
        const std::uint32_t count = sound_sample_count(sound);
        // A 44-byte header, the samples, and a padding byte when their count is odd, since RIFF
        // chunks are padded to even length: 421 samples would make 44 + 421 + 1 = 466 bytes. This
        // check must stop the test on failure, because the reads below index the header and
        // samples without further bounds checks.
        ASSERT_EQ(wav.size(), 44 + count + (count & 1));
        const std::uint8_t* h = wav.data();
        EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
        // The RIFF size leaves out its own tag and size field, 8 bytes, but counts the padding
        // byte; the data size at offset 40 does not count it.
        EXPECT_EQ(get_u32(h + 4), wav.size() - 8);
        EXPECT_EQ(std::memcmp(h + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(get_u32(h + 16), 16u);
        EXPECT_EQ(get_u16(h + 20), 1u);     // PCM
        EXPECT_EQ(get_u16(h + 22), 1u);     // mono
        EXPECT_EQ(get_u32(h + 24), 8000u);  // samples a second
        EXPECT_EQ(get_u32(h + 28), 8000u);  // bytes a second
        EXPECT_EQ(get_u16(h + 32), 1u);
        EXPECT_EQ(get_u16(h + 34), 8u);
        EXPECT_EQ(std::memcmp(h + 36, "data", 4), 0);
        EXPECT_EQ(get_u32(h + 40), count);
        EXPECT_EQ(std::memcmp(h + 44, SOUND_BLOCKS[sound], count), 0);
    }
}

// Every sound starts and ends at silence without a click, and keeps within 64 of silence so
// two voices never clip.
TEST(SoundRecordings, StartAndEndAtSilenceAndStayWithinHalfTheRange) {
    for (int sound = 0; sound < SOUND_COUNT; ++sound) {
        SCOPED_TRACE(SOUND_FILE_NAME[sound]);
        const std::uint8_t* samples = SOUND_BLOCKS[sound];
        const int count = static_cast<int>(sound_sample_count(sound));
        const int play = play_length(SOUND_STORED_SIZE[sound]);
        EXPECT_EQ(samples[0], SILENCE);
        // Starts at the last sample played and runs on through the stored ones that are never
        // played, so the tail past the play length must be silent as well.
        for (int i = play - 1; i < count; ++i) EXPECT_EQ(samples[i], SILENCE) << i;
        for (int i = 0; i < count; ++i) {
            ASSERT_LE(std::abs(samples[i] - SILENCE), 64) << i;
        }
        // Both ends may move away from silence by at most 8 a sample: 8, 16, then 24. The second
        // check mirrors the first, counting back from the last played sample.
        for (int i = 1; i < 4; ++i) {
            EXPECT_LE(std::abs(samples[i] - SILENCE), 8 * i) << "fade in at " << i;
            EXPECT_LE(std::abs(samples[play - 1 - i] - SILENCE), 8 * i) << "fade out at " << i;
        }
    }
}

// Upward crossings of silence a second, after the thump's opening drop onto its pitch.
int pitch_of(const std::uint8_t* samples, int play) {
    constexpr int SETTLED = 400;
    int crossings = 0;
    for (int i = SETTLED + 1; i < play; ++i) {
        // One side is strict and the other is not, so a wave that lands exactly on silence while
        // rising is counted once, not twice.
        if (samples[i - 1] < SILENCE && samples[i] >= SILENCE) ++crossings;
    }
    // Multiplies before dividing to keep integer precision. A note of 996 samples leaves a window
    // of 596, so at 8000 samples a second 9 crossings give 72000 / 596 = 120, and one crossing
    // more or less shifts the result by about 13. The play length must be greater than SETTLED.
    return crossings * MIX_RATE / (play - SETTLED);
}

TEST(SoundRecordings, MarchNotesAreLowAndFallInPitchNoteByNote) {
    // Above the limit of 200, so the first note has only that limit to meet.
    int previous = 1000;
    for (int note = 0; note < 4; ++note) {
        const int sound = SND_MARCH_1 + note;
        const int pitch = pitch_of(SOUND_BLOCKS[sound], play_length(SOUND_STORED_SIZE[sound]));
        EXPECT_LT(pitch, 200) << "note " << note << " is not a low thump";
        EXPECT_LT(pitch, previous) << "note " << note << " does not fall";
        previous = pitch;
    }
}

// ---------------------------------------------------------------------------------------------
// The tools

TEST(SoundTools, SynthesizerReproducesTheCommittedRecordingsByteForByte) {
    TempDir out;
    // With an empty path the tool would run without its argument and the reads below would look in
    // the root directory.
    ASSERT_FALSE(out.path.empty());
    ASSERT_EQ(std::system((tool_path("sound_synth") + " " + out.path).c_str()), 0);
    for (int sound = 0; sound < SOUND_COUNT; ++sound) {
        const std::string name = std::string(SOUND_FILE_NAME[sound]) + ".wav";
        EXPECT_EQ(read_file(out.path + "/" + name), read_file(recording_path(sound))) << name;
    }
}

// Runs the sound compiler over `dir`; returns its exit status and what it said.
int compile_sounds(const std::string& dir, std::string& said) {
    const std::string log = dir + "/compiler.log";
    // The output source comes first, then the folder of recordings; only the error stream goes to
    // the log. The folder reaches the shell unquoted, so its name must hold no spaces or special
    // characters.
    const std::string command =
        tool_path("sound_compiler") + " " + dir + "/blocks.cpp " + dir + " 2> " + log;
    const int status = std::system(command.c_str());
    const std::vector<std::uint8_t> text = read_file(log);
    said.assign(text.begin(), text.end());
    // This is the raw value from std::system, which on POSIX is a wait status and not the plain
    // exit code, so compare it only with 0.
    return status;
}

TEST(SoundTools, CompilerRefusesAMalformedRecordingAndNamesIt) {
    struct Fault {
        const char* what;
        int at;            // byte to change in the header, or -1 to cut the last sample
        std::uint8_t to;
        const char* says;
    };
    // Offsets are into the 44-byte WAV header. The rate 8000 is stored as 40 1F, so putting 0x2B
    // at offset 25 makes it 0x2B40, or 11072. The value to write is ignored for offsets -1 and 40,
    // which are handled separately below.
    const Fault faults[] = {
        {"float format", 20, 3, "not PCM"},
        {"stereo", 22, 2, "not mono"},
        {"11072 Hz", 25, 0x2B, "not 8000 samples a second"},
        {"16 bits", 34, 16, "not 8 bits a sample"},
        {"not RIFF", 0, 'X', "not a RIFF WAVE file"},
        {"one sample short", -1, 0, "file size does not match"},
        {"data size off by one", 40, 0, "the catalog stores"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        TempDir dir;
        // Every recording is copied afresh for each fault, so the altered one is the only
        // difference from a set the compiler accepts.
        for (int sound = 0; sound < SOUND_COUNT; ++sound) {
            ASSERT_TRUE(write_file(dir.path + "/" + SOUND_FILE_NAME[sound] + ".wav",
                                   read_file(recording_path(sound))));
        }
        const std::string victim = dir.path + "/saucer.wav";
        std::vector<std::uint8_t> wav = read_file(victim);
        if (fault.at < 0) {
            // The header is left alone, so it now promises one byte more than the file has.
            wav.pop_back();
        } else if (fault.at == 40) {
            // Lowered from its present value because the right size depends on the recording. Only
            // the low byte changes; a 0 would wrap to 255, which is still a wrong size.
            wav[40] = static_cast<std::uint8_t>(wav[40] - 1);
        } else {
            wav[fault.at] = fault.to;
        }
        ASSERT_TRUE(write_file(victim, wav));
        std::string said;
        EXPECT_NE(compile_sounds(dir.path, said), 0);
        EXPECT_NE(said.find("saucer.wav"), std::string::npos) << said;
        EXPECT_NE(said.find(fault.says), std::string::npos) << said;
        EXPECT_TRUE(read_file(dir.path + "/blocks.cpp").empty()) << "no source from a bad recording";
    }
}

// The counterpart of the refusals above: the same copies, unaltered, must compile, which shows
// that those failures come from the altered bytes and not from the setup.
TEST(SoundTools, CompilerAcceptsTheCommittedRecordings) {
    TempDir dir;
    for (int sound = 0; sound < SOUND_COUNT; ++sound) {
        ASSERT_TRUE(write_file(dir.path + "/" + SOUND_FILE_NAME[sound] + ".wav",
                               read_file(recording_path(sound))));
    }
    std::string said;
    EXPECT_EQ(compile_sounds(dir.path, said), 0) << said;
    EXPECT_FALSE(read_file(dir.path + "/blocks.cpp").empty());
}

}  // namespace
