// Host tool: draws the icon of the game from its own sprites, at every hicolor size for the
// desktop and at the web app's sizes for the browser, and writes each as a PNG (grey and
// alpha, 8 bits each).
//
//   icon_painter OUT_DIR          writes OUT_DIR/<n>x<n>/mizlgroth.png for each hicolor size
//   icon_painter --web OUT_DIR    writes the web page's favicon.png (32 px) and the manifest's
//                                 icon-192.png, icon-512.png and icon-maskable-512.png
//
// The icon is a tile of the game's black night with rounded corners. From 32 px up it shows
// an alien of the bottom rows above the cannon, both at the largest whole scale that fits, so
// every sprite pixel stays a sharp square; below that the alien alone. The maskable icon is
// the night to its edges, for the system to cut its own shape from: it keeps at least the
// circle of 40% of the size about the middle, so the scene stands in the square inside it.
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/sprites.hpp"

namespace {

constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int MAX_SIZE = 512;

enum class Tile { ROUNDED, FULL_BLEED };

struct WebIcon {
    const char* name;
    int size;
    Tile tile;
};
constexpr WebIcon WEB_ICONS[] = {
    {"favicon.png", 32, Tile::ROUNDED},
    {"icon-192.png", 192, Tile::ROUNDED},
    {"icon-512.png", 512, Tile::ROUNDED},
    {"icon-maskable-512.png", 512, Tile::FULL_BLEED},
};
constexpr std::uint8_t NIGHT = 0;      // the game's background
constexpr int SCENE_GAP = 2;           // sprite pixels between the alien and the cannon

// One icon: a grey and an alpha byte per pixel.
struct Icon {
    int size = 0;
    std::uint8_t pixels[MAX_SIZE][MAX_SIZE][2];
};
Icon icon;

void plot(int x, int y, std::uint8_t grey) {
    if (x < 0 || y < 0 || x >= icon.size || y >= icon.size) return;
    icon.pixels[y][x][0] = grey;
    icon.pixels[y][x][1] = 255;
}

// The tile: opaque inside a rounded square, clear outside its corners; full bleed, opaque
// to its corners.
void paint_tile(Tile tile) {
    const int n = icon.size;
    const int r = tile == Tile::ROUNDED ? n / 8 : 0;
    std::memset(icon.pixels, 0, sizeof icon.pixels);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // The distance into the nearest corner's square, 0 outside the corners.
            const int dx = x < r ? r - x : (x >= n - r ? x - (n - 1 - r) : 0);
            const int dy = y < r ? r - y : (y >= n - r ? y - (n - 1 - r) : 0);
            if (dx * dx + dy * dy <= r * r) plot(x, y, NIGHT);
        }
    }
}

void blit(const std::uint8_t* sprite, int w, int h, int x, int y, int scale) {
    for (int j = 0; j < h * scale; ++j) {
        for (int i = 0; i < w * scale; ++i) plot(x + i, y + j, sprite[(j / scale) * w + i / scale]);
    }
}

void paint_icon(int size, Tile tile) {
    icon.size = size;
    paint_tile(tile);
    const int inner = tile == Tile::ROUNDED ? size - 2 * (size / 16) : size * 56 / 100;
    const int scene_w = SPR_CANNON_W > SPR_ALIEN1_A_W ? SPR_CANNON_W : SPR_ALIEN1_A_W;
    const int scene_h = SPR_ALIEN1_A_H + SCENE_GAP + SPR_CANNON_H;
    if (size >= 32) {
        const int scale = std::min(inner / scene_w, inner / scene_h);
        const int top = (size - scene_h * scale) / 2;
        blit(SPR_ALIEN1_A, SPR_ALIEN1_A_W, SPR_ALIEN1_A_H, (size - SPR_ALIEN1_A_W * scale) / 2, top,
             scale);
        blit(SPR_CANNON, SPR_CANNON_W, SPR_CANNON_H, (size - SPR_CANNON_W * scale) / 2,
             top + (SPR_ALIEN1_A_H + SCENE_GAP) * scale, scale);
    } else {
        const int scale = std::max(1, std::min(inner / SPR_ALIEN1_A_W, inner / SPR_ALIEN1_A_H));
        blit(SPR_ALIEN1_A, SPR_ALIEN1_A_W, SPR_ALIEN1_A_H, (size - SPR_ALIEN1_A_W * scale) / 2,
             (size - SPR_ALIEN1_A_H * scale) / 2, scale);
    }
}

// ---- PNG ------------------------------------------------------------------------------------

void put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>* out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    const uLong crc = crc32(0, out->data() + start, static_cast<uInt>(out->size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

bool write_png(const std::string& path) {
    const int n = icon.size;
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < n; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < n; ++x) {
            raw.push_back(icon.pixels[y][x][0]);
            raw.push_back(icon.pixels[y][x][1]);
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        return false;
    }
    packed.resize(packed_size);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(&header, static_cast<std::uint32_t>(n));
    put32(&header, static_cast<std::uint32_t>(n));
    header.insert(header.end(), {8, 4, 0, 0, 0});  // 8 bits, grey and alpha, no interlace
    chunk(&png, "IHDR", header);
    chunk(&png, "IDAT", packed);
    chunk(&png, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

int paint_web_icons(const std::string& out) {
    mkdir(out.c_str(), 0755);
    for (const WebIcon& web : WEB_ICONS) {
        paint_icon(web.size, web.tile);
        if (!write_png(out + "/" + web.name)) {
            std::fprintf(stderr, "icon_painter: cannot write %s/%s\n", out.c_str(), web.name);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--web") == 0) return paint_web_icons(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_painter OUT_DIR | icon_painter --web OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    mkdir(out.c_str(), 0755);
    for (const int size : ICON_SIZES) {
        const std::string dir = out + "/" + std::to_string(size) + "x" + std::to_string(size);
        mkdir(dir.c_str(), 0755);
        paint_icon(size, Tile::ROUNDED);
        if (!write_png(dir + "/mizlgroth.png")) {
            std::fprintf(stderr, "icon_painter: cannot write %s/mizlgroth.png\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
