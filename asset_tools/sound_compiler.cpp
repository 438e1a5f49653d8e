// Turns the twelve recordings of assets/sounds/ into the stored blocks compiled into the game:
// each block is the WAV's samples followed by the catalog's trailer, exactly its stored size.
// A recording in any other shape stops the build with the file's name and what is wrong.
//
// usage: sound_compiler <output .cpp> <sounds directory>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "sound/sound_catalog.hpp"

namespace {

constexpr std::uint32_t WAV_HEADER = 44;
constexpr std::uint32_t RATE = 8000;
constexpr std::uint32_t MAX_FILE = 1 << 20;

std::uint8_t file_bytes[MAX_FILE];
std::uint8_t block[MAX_FILE];

std::uint32_t get_u32(const std::uint8_t* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

std::uint32_t get_u16(const std::uint8_t* at) { return at[0] | (at[1] << 8); }

void put_u32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool fail(const char* path, const char* why) {
    std::fprintf(stderr, "%s: %s\n", path, why);
    return false;
}

// Reads one recording and checks it is the plain WAV the game stores: 8-bit unsigned PCM,
// mono, 8000 Hz, with exactly the samples the catalog's stored size leaves before the trailer.
bool read_recording(const char* path, int sound) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return fail(path, "cannot open");
    const std::size_t size = std::fread(file_bytes, 1, MAX_FILE, file);
    std::fclose(file);
    if (size < WAV_HEADER) return fail(path, "shorter than a WAV header");
    const std::uint8_t* h = file_bytes;
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) {
        return fail(path, "not a RIFF WAVE file");
    }
    if (std::memcmp(h + 12, "fmt ", 4) != 0 || get_u32(h + 16) != 16) {
        return fail(path, "needs a plain 16-byte fmt chunk first");
    }
    if (get_u16(h + 20) != 1) return fail(path, "not PCM");
    if (get_u16(h + 22) != 1) return fail(path, "not mono");
    if (get_u32(h + 24) != RATE) return fail(path, "not 8000 samples a second");
    if (get_u16(h + 34) != 8 || get_u16(h + 32) != 1 || get_u32(h + 28) != RATE) {
        return fail(path, "not 8 bits a sample");
    }
    if (std::memcmp(h + 36, "data", 4) != 0) return fail(path, "needs the data chunk right after fmt");
    const std::uint32_t count = get_u32(h + 40);
    if (count != sound_sample_count(sound)) {
        std::fprintf(stderr, "%s: holds %u samples, the catalog stores %u\n", path, count,
                     sound_sample_count(sound));
        return false;
    }
    const std::uint32_t pad = count & 1u;
    if (size != WAV_HEADER + count + pad || get_u32(h + 4) != 36 + count + pad) {
        return fail(path, "file size does not match its data chunk");
    }

    std::memcpy(block, h + WAV_HEADER, count);
    std::uint8_t* trailer = block + count;
    std::memset(trailer, 0, SOUND_TRAILER_SIZE);
    std::memcpy(trailer + TRAILER_TAG_AT, SOUND_TRAILER_TAG, 4);
    trailer[TRAILER_FORMAT_AT] = SOUND_TRAILER_FORMAT;
    trailer[TRAILER_ID_AT] = static_cast<std::uint8_t>(sound);
    trailer[TRAILER_VOICE_AT] = static_cast<std::uint8_t>(SOUND_VOICE[sound]);
    trailer[TRAILER_BITS_AT] = 8;
    put_u32(trailer + TRAILER_RATE_AT, RATE);
    put_u32(trailer + TRAILER_COUNT_AT, count);
    std::strncpy(reinterpret_cast<char*>(trailer + TRAILER_NAME_AT), SOUND_FILE_NAME[sound],
                 TRAILER_NAME_SIZE - 1);
    put_u32(trailer + TRAILER_HASH_AT, sound_hash(block, count));
    return true;
}

void write_block(std::FILE* out, int sound) {
    const std::uint32_t size = SOUND_STORED_SIZE[sound];
    std::fprintf(out, "const std::uint8_t BLOCK_%d[%u] = {", sound, size);
    for (std::uint32_t i = 0; i < size; ++i) {
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n   " : "", block[i]);
    }
    std::fprintf(out, "\n};\nstatic_assert(sizeof(BLOCK_%d) == SOUND_STORED_SIZE[%d]);  // %s\n\n",
                 sound, sound, SOUND_FILE_NAME[sound]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sound_compiler <output .cpp> <sounds directory>\n");
        return 2;
    }
    // Everything is checked before the output is touched, so a bad recording leaves no source.
    char path[1024];
    for (int sound = 0; sound < SOUND_COUNT; ++sound) {
        std::snprintf(path, sizeof path, "%s/%s.wav", argv[2], SOUND_FILE_NAME[sound]);
        if (!read_recording(path, sound)) return 1;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by sound_compiler from assets/sounds/; edit the recordings, not this.\n");
    std::fprintf(out, "#include \"sound/sound_catalog.hpp\"\n\nnamespace {\n\n");
    for (int sound = 0; sound < SOUND_COUNT; ++sound) {
        std::snprintf(path, sizeof path, "%s/%s.wav", argv[2], SOUND_FILE_NAME[sound]);
        read_recording(path, sound);
        write_block(out, sound);
    }
    std::fprintf(out, "}  // namespace\n\nconst std::uint8_t* const SOUND_BLOCKS[SOUND_COUNT] = {\n");
    for (int sound = 0; sound < SOUND_COUNT; ++sound) std::fprintf(out, "    BLOCK_%d,\n", sound);
    std::fprintf(out, "};\n");
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
