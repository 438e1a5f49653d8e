// Host tool: turns the text art of assets/sprites and assets/font, and the PGM pictures of
// assets/pictures, into one C++ source holding every bitmap of src/display/sprites.hpp.
//
//   art_compiler OUT.cpp SPRITES.art FONT.art [PIC_NAME PICTURE.pgm]...
//
// A picture left off the command line is compiled blank. Any fault in an asset stops the build
// with "file:line: what is wrong", and nothing is written.
//
// Sections: text art reader | sprite table | font rules | PGM reader | output
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Everything is read into memory and checked before the generated source is built in one string,
// and the output file is opened last. Text art goes through read_lines and split_words into the
// Blocks of an ArtFile, which check_sprites and check_font hold against the tables. Both return
// pointers into that ArtFile, not copies, so it must outlive their results. Pictures come in
// through read_pgm, each tied to its row of PICTURE_RULES. The checks report through fail, which
// exits with status 1, so code after a failed check can rely on what was checked.
[[noreturn]] void fail(const std::string& file, int line, const char* fmt, ...) {
    std::fprintf(stderr, "%s:%d: ", file.c_str(), line);
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stderr, fmt, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::exit(1);
}

// ---- text art reader -------------------------------------------------------------------------
//
// A text art file is a sequence of lines:
//   // a comment            (outside a picture block; blank lines are skipped too)
//   legend C GREY           one character per grey level, before the first block
//   sprite NAME W H         then exactly H lines of W characters, one per pixel
//   glyph C [C...]          then 8 lines of 8 characters; the glyph serves each listed character
// Inside a block every line is art, taken as it stands (trailing spaces count).

struct Block {
    std::string kind;                 // "sprite" or "glyph"
    std::vector<std::string> words;   // the header's words after the kind
    int line = 0;                     // line of the header
    int w = 0, h = 0;
    std::vector<unsigned char> grey;  // w * h
};

// The checkers keep pointers to elements of blocks, so the vector must not grow or be destroyed
// while their results are in use.
struct ArtFile {
    std::string path;
    std::vector<Block> blocks;
};

// A run of spaces and tabs counts as one separator, and a blank line gives an empty list, which
// read_art relies on to skip it.
std::vector<std::string> split_words(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        // After trailing blanks i has reached the end and j equals i, so no empty word is added.
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Accepts plain digits only, so a sign or a decimal point fails. Six characters at most keep the
// value at or below 999999, which cannot overflow. On failure *out is left untouched.
bool parse_int(const std::string& s, int* out) {
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

std::vector<std::string> read_lines(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) fail(path, 0, "cannot open");
    std::vector<std::string> lines;
    std::string cur;
    // An int, so that EOF stays distinct from a byte of value 255.
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            // The file is opened in binary mode, so the CR of a CRLF ending arrives here. Left in
            // place it would count as one more pixel and fail the row width check.
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(static_cast<char>(c));
        }
    }
    // Keeps a last line that has no newline after it.
    if (!cur.empty()) lines.push_back(cur);
    std::fclose(f);
    return lines;
}

// Reads a text art file. Glyph blocks are always 8 x 8; sprite blocks state their size.
ArtFile read_art(const std::string& path) {
    ArtFile art;
    art.path = path;
    const std::vector<std::string> lines = read_lines(path);
    // Indexed by character code. -1 marks a character without a level, because 0 is a valid grey.
    int legend[256];
    for (int& g : legend) g = -1;
    // Once a picture has been read the legend is fixed, so one character means the same grey
    // throughout the file.
    bool legend_closed = false;

    std::size_t i = 0;
    while (i < lines.size()) {
        const int line_no = static_cast<int>(i) + 1;
        const std::string& text = lines[i];
        // Steps past the header now, so that the row loop below starts on the first line of art
        // and leaves i on the line after the block.
        ++i;
        std::vector<std::string> words = split_words(text);
        // Applies only between blocks, since the row loop consumes art lines itself. A row of art
        // that starts with // is therefore still art.
        if (words.empty() || words[0].rfind("//", 0) == 0) continue;

        if (words[0] == "legend") {
            int grey;
            if (legend_closed) fail(path, line_no, "legend after the first picture");
            // The order matters: the word count guards the indexing, and parse_int must have
            // filled grey before it is compared with 255.
            if (words.size() != 3 || words[1].size() != 1 || !parse_int(words[2], &grey) ||
                grey > 255)
                fail(path, line_no, "a legend line is: legend CHARACTER GREY(0..255)");
            // Goes through unsigned char because plain char may be signed, and a negative code
            // would index before the table.
            const unsigned char c = static_cast<unsigned char>(words[1][0]);
            if (legend[c] >= 0) fail(path, line_no, "character '%c' is already in the legend", c);
            legend[c] = grey;
            continue;
        }

        Block b;
        b.kind = words[0];
        b.line = line_no;
        b.words.assign(words.begin() + 1, words.end());
        if (b.kind == "sprite") {
            // The kind is already split off, so three words remain: name, width and height.
            if (b.words.size() != 3 || !parse_int(b.words[1], &b.w) ||
                !parse_int(b.words[2], &b.h) || b.w < 1 || b.h < 1)
                fail(path, line_no, "a sprite header is: sprite NAME WIDTH HEIGHT");
        } else if (b.kind == "glyph") {
            if (b.words.empty()) fail(path, line_no, "a glyph header names the characters it serves");
            // check_font walks exactly 64 pixels per glyph and relies on this fixed size.
            b.w = 8;
            b.h = 8;
        } else {
            fail(path, line_no, "unknown line '%s'", text.c_str());
        }
        legend_closed = true;

        for (int row = 0; row < b.h; ++row, ++i) {
            const int row_line = static_cast<int>(i) + 1;
            if (i >= lines.size())
                fail(path, row_line, "%s %s: ends after %d of its %d rows", b.kind.c_str(),
                     b.words[0].c_str(), row, b.h);
            const std::string& r = lines[i];
            // The match is exact, so a missing or an extra trailing space is an error. It also
            // guarantees that r[col] below stays within the row.
            if (static_cast<int>(r.size()) != b.w)
                fail(path, row_line, "row %d is %d characters wide, not %d", row,
                     static_cast<int>(r.size()), b.w);
            for (int col = 0; col < b.w; ++col) {
                const unsigned char c = static_cast<unsigned char>(r[col]);
                if (legend[c] < 0)
                    fail(path, row_line, "column %d: character '%c' is not in the legend", col, c);
                // Pixels are appended row by row, so column col of row row ends up at index row *
                // w + col.
                b.grey.push_back(static_cast<unsigned char>(legend[c]));
            }
        }
        art.blocks.push_back(std::move(b));
    }
    return art;
}

// ---- sprite table ------------------------------------------------------------------------------

struct SpriteRule {
    const char* name;
    int w, h;
    std::set<int> greys;  // the levels a sprite may use
};

// The order here is the order of the output, and main pairs these rows with the result of
// check_sprites by index. The generated code also uses NAME_W and NAME_H for each row, so a new
// sprite needs those constants in display/sprites.hpp.
const std::vector<SpriteRule> SPRITE_RULES = {
    {"SPR_CANNON", 13, 8, {0, 255}},
    {"SPR_CANNON_BLAST_A", 13, 8, {0, 128, 255}},
    {"SPR_CANNON_BLAST_B", 13, 8, {0, 128, 255}},
    {"SPR_SHOT", 3, 8, {0, 255}},
    {"SPR_BOMB", 3, 8, {0, 255}},
    {"SPR_BOMB_ZIGZAG", 3, 8, {0, 255}},
    {"SPR_ALIEN1_A", 12, 8, {0, 255}},
    {"SPR_ALIEN1_B", 12, 8, {0, 255}},
    {"SPR_ALIEN2_A", 10, 8, {0, 255}},
    {"SPR_ALIEN2_B", 10, 8, {0, 255}},
    {"SPR_ALIEN3_A", 8, 8, {0, 255}},
    {"SPR_ALIEN3_B", 8, 8, {0, 255}},
    {"SPR_EXPLOSION", 8, 8, {0, 255}},
    {"SPR_SAUCER_A", 16, 8, {0, 255}},
    {"SPR_SAUCER_B", 16, 8, {0, 255}},
    {"SPR_BUNKER", 4, 8, {255}},
    {"SPR_BUNKER_DMG_TOP", 4, 8, {0, 255}},
    {"SPR_BUNKER_DMG_BOTTOM", 4, 8, {0, 255}},
    {"SPR_BUNKER_DMG_RIGHT", 4, 8, {0, 255}},
    {"SPR_BUNKER_DMG_LEFT", 4, 8, {0, 255}},
};

struct PictureRule {
    const char* name;
    int w, h;
    std::set<int> greys;
};

// Each row gets an array in the output whether or not a file is given for it. Pictures hold
// pointers to these rows.
const std::vector<PictureRule> PICTURE_RULES = {
    {"PIC_LOGO", 162, 58, {0, 150, 255}},
    {"PIC_TITLE", 320, 240, {0, 153, 255}},
};

// Every sprite of the table exactly once, to its size and greys; returns them in table order.
std::vector<const Block*> check_sprites(const ArtFile& art) {
    // Serves twice: it catches a name drawn a second time, and it lets the blocks be fetched in
    // table order afterwards.
    std::map<std::string, const Block*> by_name;
    for (const Block& b : art.blocks) {
        if (b.kind != "sprite") fail(art.path, b.line, "only sprites belong in this file");
        const std::string& name = b.words[0];
        const SpriteRule* rule = nullptr;
        for (const SpriteRule& r : SPRITE_RULES)
            if (name == r.name) rule = &r;
        if (!rule) fail(art.path, b.line, "no sprite is called %s", name.c_str());
        if (by_name.count(name)) fail(art.path, b.line, "%s is drawn twice", name.c_str());
        if (b.w != rule->w || b.h != rule->h)
            fail(art.path, b.line, "%s is %d x %d, not %d x %d", name.c_str(), b.w, b.h,
                 rule->w, rule->h);
        // The index gives the place to report. In a sprite 13 wide, pixel 30 is row 2, column 4,
        // and as row 0 is the line after the header, the fault is 3 lines below the header.
        for (int p = 0; p < b.w * b.h; ++p)
            if (!rule->greys.count(b.grey[p]))
                fail(art.path, b.line + 1 + p / b.w, "%s: grey %d at column %d is not allowed",
                     name.c_str(), b.grey[p], p % b.w);
        by_name[name] = &b;
    }
    std::vector<const Block*> ordered;
    for (const SpriteRule& r : SPRITE_RULES) {
        auto it = by_name.find(r.name);
        if (it == by_name.end()) fail(art.path, 0, "%s is missing", r.name);
        ordered.push_back(it->second);
    }
    return ordered;
}

// ---- font rules --------------------------------------------------------------------------------

// Which codes carry a glyph: the signs, digits, capitals and five brackets and marks; lower case
// shares the capitals' glyphs, so only codes 33..63 and 65..95 are drawn.
bool code_has_own_glyph(int code) {
    // Leaves out 64 '@' and 96 '`' as well as the space, which gives two runs of 31 codes, 62
    // glyphs in all when none is shared.
    return (code >= 33 && code <= 63) || (code >= 65 && code <= 95);
}

// Adds the lower case letters, which need an entry in the table but no drawing of their own.
bool code_has_glyph(int code) {
    return code_has_own_glyph(code) || (code >= 97 && code <= 122);
}

struct Font {
    std::vector<const Block*> glyphs;  // in file order
    int entry[128];                    // index into glyphs, or -1
};

// Fills entry while walking the blocks, then checks that no required code was left out. Several
// codes may hold the same index, and that is how a glyph is shared.
Font check_font(const ArtFile& art) {
    Font font;
    for (int& e : font.entry) e = -1;
    for (const Block& b : art.blocks) {
        if (b.kind != "glyph") fail(art.path, b.line, "only glyphs belong in this file");
        // The position this block will take in glyphs when it is pushed at the end of the pass.
        const int index = static_cast<int>(font.glyphs.size());
        for (const std::string& w : b.words) {
            if (w.size() != 1) fail(art.path, b.line, "'%s' is not one character", w.c_str());
            const int code = static_cast<unsigned char>(w[0]);
            // Also keeps code below 128, so it has to come before entry is indexed.
            if (!code_has_glyph(code))
                fail(art.path, b.line, "character '%c' (%d) has no glyph in this game", w[0], code);
            if (font.entry[code] >= 0)
                fail(art.path, b.line, "character '%c' already has a glyph", w[0]);
            const bool lower = code >= 97 && code <= 122;
            // The capital must come earlier in the same header. "glyph A a" passes, because
            // entry[65] already holds this index when 'a' is reached; "glyph a A" fails, because
            // entry[65] is still -1.
            if (lower && font.entry[code - 32] != index)
                fail(art.path, b.line, "'%c' must share the glyph of '%c'", w[0], code - 32);
            font.entry[code] = index;
        }
        // Only the first character of the header decides whether row 7 may carry ink.
        const bool tail = b.words[0] == "," || b.words[0] == ";";
        for (int p = 0; p < 64; ++p) {
            const int g = b.grey[p];
            const int row = p / 8, col = p % 8;
            if (g != 0 && g != 255)
                fail(art.path, b.line + 1 + row, "glyph greys are 0 and 255, not %d", g);
            if (g && col == 7)
                fail(art.path, b.line + 1 + row, "column 7 stays empty between characters");
            if (g && row == 7 && !tail)
                fail(art.path, b.line + 1 + row, "row 7 stays empty but for comma and semicolon");
        }
        font.glyphs.push_back(&b);
    }
    // Lower case letters are required too, so a header that lists 'A' without 'a' passes the loop
    // above and is caught here.
    for (int code = 0; code < 128; ++code)
        if (code_has_glyph(code) && font.entry[code] < 0)
            fail(art.path, 0, "character '%c' (%d) has no glyph", code, code);
    return font;
}

// ---- PGM reader --------------------------------------------------------------------------------

struct Picture {
    const PictureRule* rule;
    std::vector<unsigned char> grey;  // empty: blank
};

// A binary PGM: "P5", width, height, maxval 255, separated by whitespace (and # comments),
// one whitespace byte, then width * height bytes.
Picture read_pgm(const PictureRule& rule, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) fail(path, 0, "cannot open");
    std::vector<unsigned char> data;
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);

    std::size_t pos = 0;
    // Counts newlines in the header, only to place error messages.
    int line = 1;
    auto skip_space = [&] {
        while (pos < data.size()) {
            // The comment is skipped up to its newline but not past it; the next turn of the loop
            // consumes the newline and counts it.
            if (data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n') ++pos;
            } else if (data[pos] == ' ' || data[pos] == '\t' || data[pos] == '\r' ||
                       data[pos] == '\n') {
                if (data[pos] == '\n') ++line;
                ++pos;
            } else {
                break;
            }
        }
    };
    auto number = [&](const char* what) {
        skip_space();
        int v = 0, digits = 0;
        // Seven digits at most keep v at or below 9999999, within the range of int.
        while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9' && digits < 7) {
            v = v * 10 + (data[pos++] - '0');
            ++digits;
        }
        if (digits == 0) fail(path, line, "PGM header: %s expected", what);
        return v;
    };
    // The size is tested first, so the two signature bytes are there to be read.
    if (data.size() < 2 || data[0] != 'P' || data[1] != '5')
        fail(path, 1, "not a binary PGM (P5)");
    pos = 2;
    // Each call moves pos onward, so these three must stay in the order of the header.
    const int w = number("width");
    const int h = number("height");
    const int maxval = number("maxval");
    // From here on w and h equal the table's positive sizes, so the pixel count below is small and
    // the divisions by w are valid.
    if (w != rule.w || h != rule.h)
        fail(path, line, "%s is %d x %d, not %d x %d", rule.name, w, h, rule.w, rule.h);
    if (maxval != 255) fail(path, line, "maxval is %d, not 255", maxval);
    if (pos >= data.size()) fail(path, line, "PGM header ends without pixels");
    // One byte is stepped over here instead of calling skip_space, because a pixel byte may have
    // the value of a space, a newline or '#' and would be swallowed.
    if (data[pos] == '\n') ++line;
    ++pos;  // the single whitespace byte before the pixels
    const std::size_t count = static_cast<std::size_t>(w) * h;
    // Too many bytes fail just as too few do. PIC_LOGO, for example, needs exactly 162 * 58 =
    // 9396.
    if (data.size() - pos != count)
        fail(path, line, "%zu bytes of pixels, not %zu", data.size() - pos, count);

    // Keeps the address of the rule, so the caller must pass one that outlives the picture, as the
    // rows of PICTURE_RULES do.
    Picture pic{&rule, {}};
    pic.grey.assign(data.begin() + static_cast<long>(pos), data.end());
    for (std::size_t p = 0; p < count; ++p)
        if (!rule.greys.count(pic.grey[p]))
            fail(path, line, "%s: grey %d at pixel (%zu, %zu) is not allowed", rule.name,
                 pic.grey[p], p % w, p / w);
    return pic;
}

// ---- output ------------------------------------------------------------------------------------

void write_bytes(std::string& out, const std::vector<unsigned char>& bytes, int per_line) {
    // The longest text is " 255,", five characters and the terminator.
    char num[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % per_line == 0) out += "\n   ";
        std::snprintf(num, sizeof num, " %d,", bytes[i]);
        out += num;
    }
    out += "\n";
}

// The size is passed as source text, not as a number, so the array takes its length from the
// header's constants when the generated file is compiled.
void write_array(std::string& out, const std::string& storage, const std::string& name,
                 const std::string& size, const std::vector<unsigned char>& bytes, int per_line) {
    out += storage + "const std::uint8_t " + name + "[" + size + "] = {";
    write_bytes(out, bytes, per_line);
    out += "};\n";
}

std::string size_expr(const std::string& name) { return name + "_W * " + name + "_H"; }

// For SPR_SHOT this gives static_assert(SPR_SHOT_W == 3 && SPR_SHOT_H == 8, "SPR_SHOT is 3 x 8");
// so a header that disagrees with the art stops the compilation.
std::string dims_assert(const std::string& name, int w, int h) {
    return "static_assert(" + name + "_W == " + std::to_string(w) + " && " + name +
           "_H == " + std::to_string(h) + ", \"" + name + " is " + std::to_string(w) + " x " +
           std::to_string(h) + "\");\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures come in pairs, so argc is 4, 6, 8 and so on. This guarantees that argv[a + 1]
    // exists in the loop below.
    if (argc < 4 || (argc - 4) % 2 != 0) {
        std::fprintf(stderr,
                     "usage: art_compiler OUT.cpp SPRITES.art FONT.art [PIC_NAME PICTURE.pgm]...\n");
        return 2;
    }
    const std::string out_path = argv[1];
    const ArtFile sprite_art = read_art(argv[2]);
    const ArtFile font_art = read_art(argv[3]);
    const std::vector<const Block*> sprites = check_sprites(sprite_art);
    const Font font = check_font(font_art);

    std::vector<Picture> pictures;
    // Starts with a blank entry for each rule, so the output order follows the table and not the
    // command line.
    for (const PictureRule& r : PICTURE_RULES) pictures.push_back({&r, {}});
    for (int a = 4; a < argc; a += 2) {
        bool known = false;
        for (Picture& p : pictures) {
            if (std::strcmp(argv[a], p.rule->name) == 0) {
                // Replaces the blank entry. If a name is given twice, the later file wins.
                p = read_pgm(*p.rule, argv[a + 1]);
                known = true;
            }
        }
        if (!known) {
            std::fprintf(stderr, "art_compiler: no picture is called %s\n", argv[a]);
            return 2;
        }
    }

    std::string out;
    out += "// Generated by asset_tools/art_compiler from assets/sprites, assets/font and "
           "assets/pictures.\n// Edit the assets, not this file.\n";
    out += "#include \"display/sprites.hpp\"\n\n";
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const std::string name = SPRITE_RULES[i].name;
        out += dims_assert(name, sprites[i]->w, sprites[i]->h);
        // One sprite row per line of numbers, so the output can be read against the art.
        write_array(out, "", name, size_expr(name), sprites[i]->grey, sprites[i]->w);
        out += "\n";
    }
    for (const Picture& p : pictures) {
        const std::string name = p.rule->name;
        out += dims_assert(name, p.rule->w, p.rule->h);
        // Empty can only mean that no file was given, since read_pgm returns nothing but full
        // pictures.
        if (p.grey.empty()) {
            out += "// No picture file yet: blank until it is painted.\n";
            out += "const std::uint8_t " + name + "[" + size_expr(name) + "] = {};\n\n";
        } else {
            write_array(out, "", name, size_expr(name), p.grey, 32);
            out += "\n";
        }
    }
    out += "namespace {\n\n";
    // The number in the name is the glyph's index, the same one that font.entry holds, which is
    // how the table below finds its array.
    for (std::size_t g = 0; g < font.glyphs.size(); ++g) {
        const Block* b = font.glyphs[g];
        out += "// code " + std::to_string(static_cast<unsigned char>(b->words[0][0])) + "\n";
        write_array(out, "", "glyph_" + std::to_string(g), "GLYPH_SIZE * GLYPH_SIZE", b->grey, 8);
    }
    out += "\n}  // namespace\n\nconst std::uint8_t* const font_table[128] = {\n";
    // Codes that share a glyph repeat the same pointer, and codes without one get nullptr, which
    // users of the table must test for.
    for (int code = 0; code < 128; ++code) {
        const int e = font.entry[code];
        out += "    " + (e < 0 ? std::string("nullptr") : "glyph_" + std::to_string(e)) + ",";
        out += "  // " + std::to_string(code) + "\n";
    }
    out += "};\n";

    FILE* f = std::fopen(out_path.c_str(), "wb");
    // The result of fclose counts too, because buffered bytes may reach the disk only then.
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", out_path.c_str());
        return 1;
    }
    return 0;
}
