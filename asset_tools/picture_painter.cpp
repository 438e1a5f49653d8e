// Paints the two pictures of the attract cycle and writes them as binary PGM files.
//   picture_painter <dir>           writes logo.pgm and title.pgm into dir
//   picture_painter --check <dir>   exits 1 unless the files in dir are what it would paint
//
// Sections: canvas and masks | own trigonometry | shapes | stroke pen and letters |
//           bitmap fonts | the logo | the title | files
//
// Everything is painted with plain double arithmetic (no libm trigonometry) so that every run,
// on any machine, writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------------------------
// Canvas and masks: one layer type serves as a picture (grey levels) and as a mask (0 or 1).

constexpr int MAX_W = 320;
constexpr int MAX_H = 240;

constexpr int LOGO_W = 162;
constexpr int LOGO_H = 58;
constexpr int TITLE_W = 320;
constexpr int TITLE_H = 240;

constexpr std::uint8_t BLACK = 0;
constexpr std::uint8_t WHITE = 255;
constexpr std::uint8_t LOGO_GREY = 150;
constexpr std::uint8_t TITLE_GREY = 153;

struct Layer {
    int w;
    int h;
    std::uint8_t px[MAX_W * MAX_H];
};

void layer_clear(Layer& l, int w, int h, std::uint8_t value) {
    l.w = w;
    l.h = h;
    std::memset(l.px, value, sizeof l.px);
}

bool inside(const Layer& l, int x, int y) { return x >= 0 && y >= 0 && x < l.w && y < l.h; }

std::uint8_t get(const Layer& l, int x, int y) { return inside(l, x, y) ? l.px[y * l.w + x] : 0; }

void put(Layer& l, int x, int y, std::uint8_t value) {
    if (inside(l, x, y)) l.px[y * l.w + x] = value;
}

// Paints grey wherever the mask, moved by (dx, dy), is set.
void paint(Layer& pic, const Layer& mask, std::uint8_t grey, int dx = 0, int dy = 0) {
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x)
            if (get(mask, x - dx, y - dy)) put(pic, x, y, grey);
}

// Grows a mask by a disc of radius r: the outline of a shape is its dilation minus itself.
void dilate(const Layer& src, Layer& dst, int r) {
    layer_clear(dst, src.w, src.h, 0);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            if (!get(src, x, y)) continue;
            for (int j = -r; j <= r; ++j)
                for (int i = -r; i <= r; ++i)
                    if (i * i + j * j <= r * r + r) put(dst, x + i, y + j, 1);
        }
}

// ---------------------------------------------------------------------------------------------
// Own trigonometry: short series, good to far below a pixel, identical everywhere.

constexpr double PI = 3.14159265358979323846;

double sin_of(double a) {
    while (a > PI) a -= 2 * PI;
    while (a < -PI) a += 2 * PI;
    if (a > PI / 2) a = PI - a;
    if (a < -PI / 2) a = -PI - a;
    const double a2 = a * a;
    double term = a;
    double sum = a;
    for (int k = 1; k < 10; ++k) {
        term *= -a2 / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double cos_of(double a) { return sin_of(a + PI / 2); }

int floor_of(double v) {
    const int i = static_cast<int>(v);
    return (v < i) ? i - 1 : i;
}

int ceil_of(double v) { return -floor_of(-v); }

// ---------------------------------------------------------------------------------------------
// Shapes, all painted as one value into a layer. Pixel (x, y) is the point (x, y).

void fill_rect(Layer& l, int x0, int y0, int x1, int y1, std::uint8_t value) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) put(l, x, y, value);
}

void fill_ellipse(Layer& l, double cx, double cy, double rx, double ry, std::uint8_t value) {
    for (int y = floor_of(cy - ry); y <= ceil_of(cy + ry); ++y)
        for (int x = floor_of(cx - rx); x <= ceil_of(cx + rx); ++x) {
            const double u = (x - cx) / rx;
            const double v = (y - cy) / ry;
            if (u * u + v * v <= 1.0) put(l, x, y, value);
        }
}

// A segment whose radius runs from r0 to r1: a capsule when both are the same.
void fill_capsule(Layer& l, double ax, double ay, double bx, double by, double r0, double r1,
                  std::uint8_t value) {
    const double rmax = r0 > r1 ? r0 : r1;
    const double minx = (ax < bx ? ax : bx) - rmax;
    const double maxx = (ax > bx ? ax : bx) + rmax;
    const double miny = (ay < by ? ay : by) - rmax;
    const double maxy = (ay > by ? ay : by) + rmax;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    for (int y = floor_of(miny); y <= ceil_of(maxy); ++y)
        for (int x = floor_of(minx); x <= ceil_of(maxx); ++x) {
            double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
            if (t < 0) t = 0;
            if (t > 1) t = 1;
            const double px = ax + t * dx - x;
            const double py = ay + t * dy - y;
            const double r = r0 + (r1 - r0) * t;
            if (px * px + py * py <= r * r) put(l, x, y, value);
        }
}

// A closed polygon, filled by the even-odd rule at pixel centres.
void fill_polygon(Layer& l, const double* xs, const double* ys, int n, std::uint8_t value) {
    for (int y = 0; y < l.h; ++y)
        for (int x = 0; x < l.w; ++x) {
            bool in = false;
            for (int i = 0, j = n - 1; i < n; j = i++) {
                if ((ys[i] > y) != (ys[j] > y)) {
                    const double cross = xs[j] + (y - ys[j]) * (xs[i] - xs[j]) / (ys[i] - ys[j]);
                    if (x < cross) in = !in;
                }
            }
            if (in) put(l, x, y, value);
        }
}

// An elliptic arc drawn as a chain of capsules; angles in degrees, counter-clockwise on screen.
void stroke_arc(Layer& l, double cx, double cy, double rx, double ry, double a0, double a1,
                double r, std::uint8_t value) {
    const int steps = 48;
    double px = cx + rx * cos_of(a0 * PI / 180);
    double py = cy - ry * sin_of(a0 * PI / 180);
    for (int i = 1; i <= steps; ++i) {
        const double a = (a0 + (a1 - a0) * i / steps) * PI / 180;
        const double nx = cx + rx * cos_of(a);
        const double ny = cy - ry * sin_of(a);
        fill_capsule(l, px, py, nx, ny, r, r, value);
        px = nx;
        py = ny;
    }
}

// ---------------------------------------------------------------------------------------------
// Stroke pen and letters. A letter is drawn in a box of 10 x 14 units (y down) by a round pen;
// the pen maps units to pixels with a scale, a slant, a small tilt about the letter's middle and,
// for the hand-drawn look, a smooth wobble of position and thickness.

struct Pen {
    Layer* target;
    double ox, oy;   // pixel position of the unit box's top-left corner
    double sx, sy;   // pixels per unit
    double slant;    // pixels of rightward lean per unit of height above the baseline
    double tilt;     // radians, about the box's middle
    double radius;   // pen radius in pixels
    double wobble;   // pixels of hand tremble; 0 for clean letters
    double seed;
};

struct Point {
    double x, y, r;
};

Point pen_map(const Pen& p, double u, double v) {
    double x = u * p.sx + (14 - v) * p.slant;
    double y = v * p.sy;
    const double mx = 5 * p.sx + 7 * p.slant;
    const double my = 7 * p.sy;
    const double c = cos_of(p.tilt);
    const double s = sin_of(p.tilt);
    const double rx = mx + (x - mx) * c - (y - my) * s;
    const double ry = my + (x - mx) * s + (y - my) * c;
    Point out{p.ox + rx, p.oy + ry, p.radius};
    if (p.wobble > 0) {
        out.x += p.wobble * sin_of(0.55 * ry + 1.7 * p.seed);
        out.y += p.wobble * 0.7 * sin_of(0.47 * rx + 2.3 * p.seed);
        out.r *= 1.0 + 0.22 * sin_of(0.31 * (rx + ry) + p.seed);
    }
    return out;
}

void pen_segment(const Pen& p, double u0, double v0, double u1, double v1) {
    const int steps = 12;
    Point a = pen_map(p, u0, v0);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const Point b = pen_map(p, u0 + (u1 - u0) * t, v0 + (v1 - v0) * t);
        fill_capsule(*p.target, a.x, a.y, b.x, b.y, a.r, b.r, 1);
        a = b;
    }
}

void pen_polyline(const Pen& p, const double* uv, int points) {
    for (int i = 0; i + 1 < points; ++i)
        pen_segment(p, uv[2 * i], uv[2 * i + 1], uv[2 * i + 2], uv[2 * i + 3]);
}

// Angles in degrees, counter-clockwise as seen on screen, 0 pointing right.
void pen_arc(const Pen& p, double cu, double cv, double ru, double rv, double a0, double a1) {
    const int steps = 40;
    auto at = [&](int i) {
        const double a = (a0 + (a1 - a0) * i / steps) * PI / 180;
        return pen_map(p, cu + ru * cos_of(a), cv - rv * sin_of(a));
    };
    Point a = at(0);
    for (int i = 1; i <= steps; ++i) {
        const Point b = at(i);
        fill_capsule(*p.target, a.x, a.y, b.x, b.y, a.r, b.r, 1);
        a = b;
    }
}

// Width of a letter in units; the pen adds its radius on both sides.
double letter_width(char c) {
    switch (c) {
    case 'I': return 6;
    case 'L': return 9;
    case '-': return 7;
    default: return 10;
    }
}

void pen_letter(const Pen& p, char c) {
    switch (c) {
    case 'M': {
        const double m[] = {0, 14, 0, 0, 5, 8.5, 10, 0, 10, 14};
        pen_polyline(p, m, 5);
        break;
    }
    case 'I':
        pen_segment(p, 3, 0, 3, 14);
        pen_segment(p, 0, 0, 6, 0);
        pen_segment(p, 0, 14, 6, 14);
        break;
    case 'Z': {
        const double z[] = {0, 0, 10, 0, 0, 14, 10, 14};
        pen_polyline(p, z, 4);
        break;
    }
    case 'L': {
        const double l[] = {0, 0, 0, 14, 9, 14};
        pen_polyline(p, l, 3);
        break;
    }
    case '-': pen_segment(p, 0.5, 7.5, 6.5, 7.5); break;
    case 'G':
        pen_arc(p, 5, 7, 5, 7, 40, 360);
        pen_segment(p, 10, 7, 5.5, 7);
        pen_segment(p, 10, 7, 10, 14);
        break;
    case 'R':
        pen_segment(p, 0, 14, 0, 0);
        pen_segment(p, 0, 0, 5.5, 0);
        pen_arc(p, 5.5, 3.75, 4, 3.75, 90, -90);
        pen_segment(p, 5.5, 7.5, 0, 7.5);
        pen_segment(p, 4.5, 7.5, 10, 14);
        break;
    case 'O': pen_arc(p, 5, 7, 5, 7, 0, 360); break;
    case 'T':
        pen_segment(p, 0, 0, 10, 0);
        pen_segment(p, 5, 0, 5, 14);
        break;
    case 'H':
        pen_segment(p, 0, 0, 0, 14);
        pen_segment(p, 10, 0, 10, 14);
        pen_segment(p, 0, 7, 10, 7);
        break;
    case 'B':
        pen_segment(p, 0, 0, 0, 14);
        pen_segment(p, 0, 0, 5.5, 0);
        pen_arc(p, 5.5, 3.5, 3.8, 3.5, 90, -90);
        pen_segment(p, 5.5, 7, 0, 7);
        pen_segment(p, 0, 7, 6, 7);
        pen_arc(p, 6, 10.5, 4, 3.5, 90, -90);
        pen_segment(p, 6, 14, 0, 14);
        break;
    default: break;
    }
}

// Pixel width a word takes with the given pen and gap between letters.
double word_width(const Pen& p, const char* s, double gap) {
    double w = 0;
    for (const char* c = s; *c; ++c) {
        w += letter_width(*c) * p.sx + 2 * p.radius;
        if (c[1]) w += gap;
    }
    return w;
}

// Draws a word from the pen's position; tilts alternate when the pen is hand-drawn.
void pen_word(Pen p, const char* s, double gap, const double* tilts) {
    for (int i = 0; s[i]; ++i) {
        if (tilts) p.tilt = tilts[i];
        p.seed += 1.0;
        Pen q = p;
        q.ox += p.radius;
        pen_letter(q, s[i]);
        p.ox += letter_width(s[i]) * p.sx + 2 * p.radius + gap;
    }
}

// ---------------------------------------------------------------------------------------------
// Bitmap fonts for the small lettering of the logo: rows of '#' and '.', width from the rows.

struct BitmapGlyph {
    char code;
    const char* rows[7];
};

// 5 x 7 for the column at the right of the logo.
constexpr BitmapGlyph MEDIUM_FONT[] = {
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'S', {".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###."}},
};

// 3 x 5 (a few wider) for the line along the bottom; the comma hangs one row lower.
constexpr BitmapGlyph SMALL_FONT[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {',', {".", ".", ".", "#", "#", "#"}},
    {' ', {"..", "..", "..", "..", ".."}},
};

template <int N>
const BitmapGlyph* find_glyph(const BitmapGlyph (&font)[N], char c) {
    for (const BitmapGlyph& g : font)
        if (g.code == c) return &g;
    return nullptr;
}

int glyph_width(const BitmapGlyph* g) { return g ? static_cast<int>(std::strlen(g->rows[0])) : 0; }

// Width in pixels of a bitmap text, one blank column between glyphs.
template <int N>
int bitmap_text_width(const BitmapGlyph (&font)[N], const char* s) {
    int w = 0;
    for (const char* c = s; *c; ++c) {
        w += glyph_width(find_glyph(font, *c));
        if (c[1]) w += 1;
    }
    return w;
}

template <int N>
void bitmap_text(Layer& l, const BitmapGlyph (&font)[N], const char* s, int x, int y,
                 std::uint8_t value) {
    for (const char* c = s; *c; ++c) {
        const BitmapGlyph* g = find_glyph(font, *c);
        if (!g) continue;
        const int w = glyph_width(g);
        for (int row = 0; row < 7 && g->rows[row]; ++row)
            for (int col = 0; col < w; ++col)
                if (g->rows[row][col] == '#') put(l, x + col, y + row, value);
        x += w + 1;
    }
}

// ---------------------------------------------------------------------------------------------
// The logo: a white banner with a black outline and a grey shadow; a face under a wide hat at
// the left, the studio's name hand-drawn in the middle, a column of small words at the right and
// a line of small text along the bottom.

constexpr const char* STUDIO_NAME = "ZIBBO";
constexpr const char* STUDIO_COLUMN[] = {"FINE", "PIXEL", "GOODS"};
constexpr const char* LOGO_FOOTER = "PAINTED BY HAND, ONE DOT AT A TIME";

Layer logo;
Layer mask;
Layer grown;

// The banner proper covers columns 0..158 and rows 0..54; the shadow falls 3 pixels beyond.
constexpr int BANNER_R = 158;
constexpr int BANNER_B = 54;
constexpr int SHADOW = 3;

void paint_banner() {
    layer_clear(logo, LOGO_W, LOGO_H, BLACK);
    fill_rect(logo, SHADOW, SHADOW, BANNER_R + SHADOW, BANNER_B + SHADOW, LOGO_GREY);
    fill_rect(logo, 0, 0, BANNER_R, BANNER_B, BLACK);
    fill_rect(logo, 2, 2, BANNER_R - 2, BANNER_B - 2, WHITE);
}

void paint_face() {
    // Head with ears, outlined by dilation.
    layer_clear(mask, LOGO_W, LOGO_H, 0);
    fill_ellipse(mask, 24, 30.5, 11.5, 11.5, 1);
    fill_ellipse(mask, 12.5, 30, 2.5, 3.5, 1);
    fill_ellipse(mask, 35.5, 30, 2.5, 3.5, 1);
    dilate(mask, grown, 1);
    paint(logo, grown, BLACK);
    paint(logo, mask, WHITE);

    // The brim's shadow across the forehead.
    layer_clear(mask, LOGO_W, LOGO_H, 0);
    fill_ellipse(mask, 24, 22, 12, 3.5, 1);
    for (int y = 0; y < LOGO_H; ++y)
        for (int x = 0; x < LOGO_W; ++x)
            if (get(mask, x, y) && get(logo, x, y) == WHITE) put(logo, x, y, LOGO_GREY);

    // Eyes: black ovals, each with a white glint.
    fill_ellipse(logo, 19.5, 27.5, 2, 3, BLACK);
    fill_ellipse(logo, 28.5, 27.5, 2, 3, BLACK);
    put(logo, 20, 26, WHITE);
    put(logo, 29, 26, WHITE);

    // A round grey nose.
    layer_clear(mask, LOGO_W, LOGO_H, 0);
    fill_ellipse(mask, 24.5, 32, 2.5, 2, 1);
    dilate(mask, grown, 1);
    paint(logo, grown, BLACK);
    paint(logo, mask, LOGO_GREY);
    // An open grin with a grey tongue, dimples at its corners.
    layer_clear(mask, LOGO_W, LOGO_H, 0);
    fill_ellipse(mask, 24, 35, 6.5, 4.2, 1);
    for (int y = 0; y <= 35; ++y)
        for (int x = 0; x < LOGO_W; ++x) put(mask, x, y, 0);
    paint(logo, mask, BLACK);
    fill_ellipse(logo, 24.5, 37.6, 3, 1.1, LOGO_GREY);
    put(logo, 16, 35, BLACK);
    put(logo, 32, 35, BLACK);
    // The inner curl of each ear.
    put(logo, 12, 29, BLACK);
    put(logo, 12, 30, BLACK);
    put(logo, 13, 31, BLACK);
    put(logo, 36, 29, BLACK);
    put(logo, 36, 30, BLACK);
    put(logo, 35, 31, BLACK);

    // The hat: a wide brim and a tall crown with a grey band.
    layer_clear(mask, LOGO_W, LOGO_H, 0);
    fill_ellipse(mask, 24, 19.5, 20, 3.5, 1);
    const double crown_x[] = {12.5, 15, 20, 28, 33, 35.5};
    const double crown_y[] = {19.5, 6, 3.5, 3.5, 6, 19.5};
    fill_polygon(mask, crown_x, crown_y, 6, 1);
    paint(logo, mask, BLACK);
    fill_rect(logo, 14, 14, 34, 16, LOGO_GREY);
    fill_rect(logo, 14, 14, 34, 14, BLACK);
    // A glint along the brim.
    stroke_arc(logo, 24, 19.5, 17, 2, 200, 340, 0.5, LOGO_GREY);
}

void paint_studio_name() {
    Pen pen{};
    pen.target = &mask;
    pen.sx = 1.15;
    pen.sy = 2.2;
    pen.slant = 0.12;
    pen.radius = 2.1;
    pen.wobble = 0.5;
    pen.seed = 3;
    const double gap = 0.8;
    const double tilts[] = {-0.06, 0.05, -0.04, 0.06, -0.05};
    pen.ox = 44;
    pen.oy = 7;
    layer_clear(mask, LOGO_W, LOGO_H, 0);
    pen_word(pen, STUDIO_NAME, gap, tilts);
    paint(logo, mask, LOGO_GREY, 2, 2);
    paint(logo, mask, BLACK);
}

void paint_column() {
    const int centre = 141;
    int y = 9;
    for (const char* word : STUDIO_COLUMN) {
        const int w = bitmap_text_width(MEDIUM_FONT, word);
        bitmap_text(logo, MEDIUM_FONT, word, centre - w / 2, y, BLACK);
        y += 10;
    }
}

void paint_footer() {
    const int w = bitmap_text_width(SMALL_FONT, LOGO_FOOTER);
    bitmap_text(logo, SMALL_FONT, LOGO_FOOTER, (BANNER_R + 1 - w) / 2, 46, BLACK);
}

void paint_logo() {
    paint_banner();
    paint_face();
    paint_studio_name();
    paint_column();
    paint_footer();
}

// ---------------------------------------------------------------------------------------------
// The title: MIZL-GROTH in two lines of outlined white letters over a grey oval creature with
// two long fangs hanging at its sides, on black. Nothing but black outside rows 21..162 and
// columns 40..282, so the prompt band below stays clear.

constexpr int ART_TOP = 21;
constexpr int ART_BOTTOM = 162;
constexpr int ART_LEFT = 40;
constexpr int ART_RIGHT = 282;

Layer title;
Layer letters;

constexpr double BODY_CX = (ART_LEFT + ART_RIGHT) / 2.0;
constexpr double BODY_RX = (ART_RIGHT - ART_LEFT) / 2.0;
constexpr double BODY_TOP = ART_TOP + 6;  // the horns rise above the body to the frame's top
constexpr double BODY_RY = 62;
constexpr double BODY_CY = BODY_TOP + BODY_RY;
constexpr double FANG_SPREAD = 98;  // from the body's middle to each fang's root

// Paints the mask's shape white with a black rim, and grey where it turns away from the light.
void paint_ivory(int shade_dx, int shade_dy) {
    dilate(mask, grown, 1);
    paint(title, grown, BLACK);
    paint(title, mask, WHITE);
    for (int y = 0; y < TITLE_H; ++y)
        for (int x = 0; x < TITLE_W; ++x)
            if (get(mask, x, y) && !get(mask, x + shade_dx, y + shade_dy))
                put(title, x, y, TITLE_GREY);
}

bool in_ellipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double u = (x - cx) / rx;
    const double v = (y - cy) / ry;
    return u * u + v * v <= 1.0;
}

// The upper lip is the body above the grin; the grin is a crescent inside the lower rim.
bool in_upper_lip(int x, int y) {
    return in_ellipse(x, y, BODY_CX, BODY_CY - 14, BODY_RX - 5, BODY_RY - 3);
}

bool in_grin(int x, int y) {
    return y > BODY_CY && !in_upper_lip(x, y) &&
           in_ellipse(x, y, BODY_CX, BODY_CY, BODY_RX - 6, BODY_RY - 6);
}

void paint_fang(int side) {
    // side -1 for the left fang, +1 for the right; each bends inwards towards its tip.
    const double root = BODY_CX + side * FANG_SPREAD;
    const double xs[] = {root - side * 11, root + side * 10, root + side * 6, root - side * 2,
                         root - side * 7};
    const double ys[] = {88, 88, 138, ART_BOTTOM + 0.5, 138};
    layer_clear(mask, TITLE_W, TITLE_H, 0);
    fill_polygon(mask, xs, ys, 5, 1);
    // Its root sits behind the upper lip.
    for (int y = 0; y < TITLE_H; ++y)
        for (int x = 0; x < TITLE_W; ++x)
            if (in_upper_lip(x, y)) put(mask, x, y, 0);
    paint_ivory(side * 3, 0);
}

void paint_horn(int side) {
    const double root = BODY_CX + side * 52;
    const double xs[] = {root - side * 10, root + side * 9, root + side * 16};
    const double ys[] = {BODY_TOP + 14, BODY_TOP + 10, ART_TOP + 0.5};
    layer_clear(mask, TITLE_W, TITLE_H, 0);
    fill_polygon(mask, xs, ys, 3, 1);
    paint_ivory(-side * 2, 1);
}

void paint_creature() {
    paint_horn(-1);
    paint_horn(1);
    // The half pixel keeps single-pixel nubs off the ends of the axes.
    fill_ellipse(title, BODY_CX, BODY_CY, BODY_RX + 0.5, BODY_RY + 0.5, TITLE_GREY);
    // A sheen along the upper left, and a few scales drawn as small dark arcs.
    stroke_arc(title, BODY_CX, BODY_CY, BODY_RX - 7, BODY_RY - 6, 118, 162, 1.6, WHITE);
    const double scales[][2] = {{60, 88}, {70, 74}, {82, 98}, {262, 88}, {252, 74},
                                {240, 98}, {96, 62}, {226, 62}, {161, 31}, {124, 34}, {198, 34}};
    for (const auto& sc : scales) stroke_arc(title, sc[0], sc[1], 3.5, 2.5, 200, 340, 0.7, BLACK);
    // Angry eyes glaring over the title: each brow runs down towards the middle and cuts off
    // the top of its eye.
    for (int side = -1; side <= 1; side += 2) {
        const double ex = BODY_CX + side * 30;
        const double inner_x = ex - side * 14;
        const double outer_x = ex + side * 14;
        const double inner_y = 38;
        const double outer_y = 31;
        fill_ellipse(title, ex, 42, 13, 7.5, BLACK);
        fill_ellipse(title, ex, 43, 11, 5.5, WHITE);
        fill_ellipse(title, ex - side * 3, 44, 4, 4.5, BLACK);
        put(title, static_cast<int>(ex) - side * 4, 42, WHITE);
        for (int y = 30; y <= 50; ++y)
            for (int x = static_cast<int>(ex) - 14; x <= static_cast<int>(ex) + 14; ++x) {
                const double along = (x - inner_x) / (outer_x - inner_x);
                const double brow_y = inner_y + (outer_y - inner_y) * along;
                if (y < brow_y && in_ellipse(x, y, ex, 42, 13.5, 8)) put(title, x, y, TITLE_GREY);
            }
        fill_capsule(title, inner_x, inner_y, outer_x, outer_y, 2, 1.4, BLACK);
    }
    // The mouth: a grin along the lower rim, with a fang hanging from each corner.
    layer_clear(mask, TITLE_W, TITLE_H, 0);
    for (int y = 0; y < TITLE_H; ++y)
        for (int x = 0; x < TITLE_W; ++x)
            if (in_grin(x, y)) put(mask, x, y, 1);
    paint(title, mask, BLACK);
    // A row of small teeth rising from the lower jaw between the fangs.
    for (int i = -6; i <= 6; ++i) {
        const double tx = BODY_CX + i * 14;
        int jaw = TITLE_H - 1;
        while (jaw > 0 && !in_grin(static_cast<int>(tx), jaw)) --jaw;
        const double xs[] = {tx - 4.5, tx + 4.5, tx};
        const double ys[] = {jaw + 1.0, jaw + 1.0, jaw - 7.0};
        fill_polygon(title, xs, ys, 3, WHITE);
    }
    paint_fang(-1);
    paint_fang(1);
}

void paint_title_words() {
    Pen pen{};
    pen.target = &letters;
    pen.sx = 2.3;
    pen.sy = 2.05;
    pen.slant = 0;
    pen.radius = 4.5;
    layer_clear(letters, TITLE_W, TITLE_H, 0);
    const double gap = 2;  // close enough for the outlines to merge into one block
    const char* lines[] = {"MIZL-", "GROTH"};
    const double tops[] = {56, 97};
    for (int i = 0; i < 2; ++i) {
        pen.ox = BODY_CX - word_width(pen, lines[i], gap) / 2;
        pen.oy = tops[i];
        pen_word(pen, lines[i], gap, nullptr);
    }
    dilate(letters, grown, 2);
    paint(title, grown, BLACK, 3, 3);
    paint(title, grown, BLACK);
    paint(title, letters, WHITE);
    // A grey rim along the letters' lower right edges gives them depth.
    for (int y = 0; y < TITLE_H; ++y)
        for (int x = 0; x < TITLE_W; ++x)
            if (get(letters, x, y) && !get(letters, x + 2, y + 2)) put(title, x, y, TITLE_GREY);
}

void clip_title() {
    for (int y = 0; y < TITLE_H; ++y)
        for (int x = 0; x < TITLE_W; ++x)
            if (y < ART_TOP || y > ART_BOTTOM || x < ART_LEFT || x > ART_RIGHT)
                put(title, x, y, BLACK);
}

void paint_title() {
    layer_clear(title, TITLE_W, TITLE_H, BLACK);
    paint_creature();
    paint_title_words();
    clip_title();
}

// ---------------------------------------------------------------------------------------------
// Files.

// The bytes of a binary PGM: a header, then the pixels row by row.
int pgm_bytes(const Layer& l, std::uint8_t* out, int capacity) {
    char header[32];
    const int n = std::snprintf(header, sizeof header, "P5\n%d %d\n255\n", l.w, l.h);
    const int total = n + l.w * l.h;
    if (total > capacity) return -1;
    std::memcpy(out, header, static_cast<std::size_t>(n));
    std::memcpy(out + n, l.px, static_cast<std::size_t>(l.w * l.h));
    return total;
}

constexpr int FILE_CAPACITY = MAX_W * MAX_H + 64;
std::uint8_t painted[FILE_CAPACITY];
std::uint8_t on_disk[FILE_CAPACITY + 1];

int write_pgm(const char* dir, const char* name, const Layer& l) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%s", dir, name);
    const int n = pgm_bytes(l, painted, FILE_CAPACITY);
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "picture_painter: cannot write %s\n", path);
        return 1;
    }
    const bool ok = std::fwrite(painted, 1, static_cast<std::size_t>(n), f) ==
                    static_cast<std::size_t>(n);
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "picture_painter: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int check_pgm(const char* dir, const char* name, const Layer& l) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%s", dir, name);
    const int n = pgm_bytes(l, painted, FILE_CAPACITY);
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "picture_painter: cannot read %s\n", path);
        return 1;
    }
    const std::size_t got = std::fread(on_disk, 1, sizeof on_disk, f);
    std::fclose(f);
    if (got != static_cast<std::size_t>(n) || std::memcmp(painted, on_disk, got) != 0) {
        std::fprintf(stderr, "picture_painter: %s differs from what the painter paints\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (!check && argc != 2) {
        std::fprintf(stderr, "usage: picture_painter [--check] <dir>\n");
        return 2;
    }
    const char* dir = argv[argc - 1];
    paint_logo();
    paint_title();
    int failures = 0;
    if (check) {
        failures += check_pgm(dir, "logo.pgm", logo);
        failures += check_pgm(dir, "title.pgm", title);
    } else {
        failures += write_pgm(dir, "logo.pgm", logo);
        failures += write_pgm(dir, "title.pgm", title);
    }
    return failures ? 1 : 0;
}
