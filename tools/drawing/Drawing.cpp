// Colours, 2D distance functions, the supersampled renderer and the PNG writer of the picture tools.
#include "tools/drawing/Drawing.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace drawing {

// Takes 0xRRGGBB and ignores higher bits: 0xFF8000 gives r 1, g 128/255 or about 0.502, and b 0.
Rgba Hex(unsigned v, float a) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}

// Alpha is mixed like the colours and doesn't weight them; t outside 0 to 1 gives one of the ends.
Rgba Mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Colours are not premultiplied, so the sum is divided by the resulting alpha. White at 0.5 over
// black at 0.5 gives alpha 0.75 and grey 0.5 / 0.75, about 0.667.
Rgba Over(Rgba base, Rgba top) {
    const float a = top.a + base.a * (1 - top.a);
    // Two clear colours would otherwise divide zero by zero.
    if (a <= 0) return {0, 0, 0, 0};
    auto ch = [&](float t, float b) { return (t * top.a + b * base.a * (1 - top.a)) / a; };
    return {ch(top.r, base.r), ch(top.g, base.g), ch(top.b, base.b), a};
}

Rgba Shade(Rgba c, float k) { return {Clamp01(c.r * k), Clamp01(c.g * k), Clamp01(c.b * k), c.a}; }
Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Length(float x, float y) { return std::sqrt(x * x + y * y); }

namespace {
constexpr double kPiD = 3.14159265358979323846;

// Taylor series on [-pi/2, pi/2]; the first term left out is below 1e-9 there.
double SinReduced(double r) {
    const double r2 = r * r;
    double term = r, sum = r;
    for (int n = 1; n <= 7; ++n) {
        // Each term comes from the one before: n = 1 gives -r^3/6, n = 2 gives r^5/120, with no
        // powers or factorials worked out afresh.
        term *= -r2 / ((2.0 * n) * (2.0 * n + 1));
        sum += term;
    }
    return sum;
}

// atan on [-tan 15°, tan 15°], where the series converges fast.
double AtanSmall(double u) {
    const double u2 = u * u;
    double power = u, sum = 0;
    for (int n = 0; n < 9; ++n) {
        // Adds u - u^3/3 + u^5/5 and so on for nine terms, the sign changing with n.
        sum += (n % 2 ? -power : power) / (2 * n + 1);
        power *= u2;
    }
    return sum;
}
}  // namespace

float Sin(float x) {
    // Takes off the nearest whole number of turns, then folds the rest into the range SinReduced
    // needs, using sin(pi - r) = sin(r). For x = 10 that is two turns, r = -2.566, folded to
    // -0.575, whose sine is -0.544.
    double r = x - std::floor(x / (2 * kPiD) + 0.5) * (2 * kPiD);
    if (r > kPiD / 2) r = kPiD - r;
    if (r < -kPiD / 2) r = -kPiD - r;
    return static_cast<float>(SinReduced(r));
}

float Cos(float x) { return Sin(static_cast<float>(x + kPiD / 2)); }

float Atan2(float y, float x) {
    const double ax = std::abs(static_cast<double>(x)), ay = std::abs(static_cast<double>(y));
    if (ax == 0 && ay == 0) return 0;
    // Smaller over larger keeps t between 0 and 1; the case of both zero has already returned 0.
    const double t = std::min(ax, ay) / std::max(ax, ay);
    const double tan15 = 0.2679491924311227, sqrt3 = 1.7320508075688772;
    // Above tan 15° the angle is 30° plus a small remainder: t = 1 leaves 0.268, which is 15°, so
    // 45° in all.
    double a = t > tan15 ? kPiD / 6 + AtanSmall((t * sqrt3 - 1) / (t + sqrt3)) : AtanSmall(t);
    // The swap is undone before the mirroring, which needs the full first-quadrant angle. For y =
    // 2, x = -1: 26.57° becomes 63.43°, then 116.57°.
    if (ay > ax) a = kPiD / 2 - a;
    if (x < 0) a = kPiD - a;
    if (y < 0) a = -a;
    return static_cast<float>(a);
}

float Circle(float x, float y, float cx, float cy, float r) { return Length(x - cx, y - cy) - r; }

float Segment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // Projects the point onto the line and clamps to the ends, so beyond an end the distance is to
    // that end. The ends must differ, as the squared length is the divisor.
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return Length(px - ax - dx * t, py - ay - dy * t);
}

// hw and hh are half sizes that include the rounding: the box is shrunk by r and the distance then
// reduced by r. With hw 4, hh 2, r 1, a point 5 right of the centre gives 2 - 1 = 1, and the
// centre itself -2.
float Box(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::abs(x - cx) - (hw - r), qy = std::abs(y - cy) - (hh - r);
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// An estimate, not the exact distance: it is zero on the edge and negative inside, and exact when
// both radii are equal. At the centre k2 is 0, so the smaller radius is returned as the depth.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float px = x - cx, py = y - cy;
    const float k1 = Length(px / rx, py / ry), k2 = Length(px / (rx * rx), py / (ry * ry));
    if (k2 <= 0) return -std::min(rx, ry);
    return k1 * (k1 - 1) / k2;
}

namespace {
template <class It>
float PolygonOf(float x, float y, It begin, It end) {
    const size_t n = static_cast<size_t>(end - begin);
    // Fewer than three corners enclose nothing, so every point reads as far outside.
    if (n < 3) return 1e9f;
    float d = (x - begin->x) * (x - begin->x) + (y - begin->y) * (y - begin->y);
    float s = 1;
    // j trails i and starts at the last corner, which brings in the closing edge.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point vi = begin[i], vj = begin[j];
        const float ex = vj.x - vi.x, ey = vj.y - vi.y, wx = x - vi.x, wy = y - vi.y;
        const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // The sign flips for each edge that crosses the point's horizontal ray, so an odd number
        // of crossings means inside. One end is tested with >= and the other with <, so a corner
        // shared by two edges isn't counted twice.
        const bool c1 = y >= vi.y, c2 = y < vj.y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
}  // namespace

float Polygon(float x, float y, std::initializer_list<Point> corners) { return PolygonOf(x, y, corners.begin(), corners.end()); }
float Polygon(float x, float y, const std::vector<Point>& corners) { return PolygonOf(x, y, corners.begin(), corners.end()); }

// Where a and b differ by k or more this is the plain minimum; closer together it dips below, by
// k/4 when they are equal. k must not be zero.
float SmoothUnion(float a, float b, float k) {
    const float h = Clamp01(0.5f + 0.5f * (b - a) / k);
    return b + (a - b) * h - k * h * (1 - h);
}

// Positive degrees turn +x towards +y: (1, 0) about the origin by 90 gives (0, 1).
Point Rotate(float x, float y, float cx, float cy, float degrees) {
    const float a = degrees * kPi / 180.0f, c = Cos(a), s = Sin(a);
    const float dx = x - cx, dy = y - cy;
    return {cx + dx * c - dy * s, cy + dx * s + dy * c};
}

namespace {
// Rounds to the nearest step, so 0.5 becomes 128. The clamp comes first because a value out of
// range can't be converted to a byte reliably.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }
}

Picture Render(int width, int height, int samples, const Sampler& sample) {
    Picture out(width, height);
    const int ss = samples;
    const float px = 1.0f / width, py = 1.0f / height;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sj = 0; sj < ss; ++sj) {
                for (int si = 0; si < ss; ++si) {
                    // Samples sit at the centres of an ss by ss grid in the pixel: with 2, at 0.25
                    // and 0.75. Coordinates run from 0 to 1 on both axes, and the third argument
                    // is one pixel's width.
                    const Rgba s = sample((i + (si + 0.5f) / ss) * px, (j + (sj + 0.5f) / ss) * py, px);
                    // Weighting by alpha keeps the colour of clear samples out of the edge. One
                    // opaque red sample in four gives pure red with alpha 64, not dark red.
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            }
            uint8_t* p = out.At(i, j);
            p[0] = a > 0 ? Byte(r / a) : 0;
            p[1] = a > 0 ? Byte(g / a) : 0;
            p[2] = a > 0 ? Byte(b / a) : 0;
            p[3] = Byte(a / (ss * ss));
        }
    }
    return out;
}

// Gives clear pixels the average colour of their known neighbours, one ring per pass, and leaves
// their alpha at 0. Filtering across an edge then meets a matching colour.
void BleedColour(Picture& p, int passes) {
    std::vector<uint8_t> known(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) known[static_cast<size_t>(y) * p.width + x] = p.At(x, y)[3] > 0;
    // Pixels filled in a pass are marked here and count only from the next one; otherwise colour
    // would run along the scan direction.
    std::vector<uint8_t> next = known;
    for (int pass = 0; pass < passes; ++pass) {
        bool grew = false;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (known[static_cast<size_t>(y) * p.width + x]) continue;
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
                        if (!known[static_cast<size_t>(ny) * p.width + nx]) continue;
                        const uint8_t* q = p.At(nx, ny);
                        for (int k = 0; k < 3; ++k) sum[k] += q[k];
                        ++n;
                    }
                if (n == 0) continue;
                uint8_t* q = p.At(x, y);
                // Adding n / 2 rounds to nearest: a sum of 5 over 2 gives 3.
                for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>((sum[k] + n / 2) / n);
                next[static_cast<size_t>(y) * p.width + x] = 1;
                grew = true;
            }
        }
        known = next;
        if (!grew) break;
    }
}

Picture Halo(const Picture& p, float radius, Rgba colour) {
    Picture out(p.width, p.height);
    // Cover is zero from radius + 0.5 outwards, so this window misses nothing.
    const int reach = static_cast<int>(radius) + 2;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            float halo = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
                    const float alpha = p.At(nx, ny)[3] / 255.0f;
                    if (alpha <= 0) continue;
                    // Fades over one pixel: with radius 3, full up to a distance of 2.5, half at
                    // 3, none at 3.5.
                    const float cover = Clamp01(radius + 0.5f - Length(static_cast<float>(dx), static_cast<float>(dy)));
                    // Doubling alpha makes a half-covered edge pixel count as solid. Taking the
                    // maximum, not the sum, keeps overlapping reach from building up.
                    halo = std::max(halo, cover * std::min(1.0f, alpha * 2));
                }
            const uint8_t* s = p.At(x, y);
            // The halo is the base and the picture lies on top, so opaque pixels keep their
            // colour.
            const Rgba c = Over(WithAlpha(colour, colour.a * halo), {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f});
            uint8_t* o = out.At(x, y);
            o[0] = Byte(c.r);
            o[1] = Byte(c.g);
            o[2] = Byte(c.b);
            o[3] = Byte(c.a);
        }
    }
    return out;
}

// Blends src over dst; the offset may be negative, and whatever falls outside dst is dropped.
void Blit(Picture& dst, const Picture& src, int x0, int y0) {
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            const int dx = x0 + x, dy = y0 + y;
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            const uint8_t* s = src.At(x, y);
            uint8_t* d = dst.At(dx, dy);
            const Rgba c = Over({d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f, d[3] / 255.0f},
                                {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f});
            d[0] = Byte(c.r);
            d[1] = Byte(c.g);
            d[2] = Byte(c.b);
            d[3] = Byte(c.a);
        }
    }
}

Picture Shrink(const Picture& p, int factor) {
    // Whole blocks only: a width of 10 with factor 4 gives 2, and the last two columns are left
    // out.
    Picture out(p.width / factor, p.height / factor);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < factor; ++sy)
                for (int sx = 0; sx < factor; ++sx) {
                    const uint8_t* s = p.At(x * factor + sx, y * factor + sy);
                    const float sa = s[3] / 255.0f;
                    // Alpha-weighted as in Render, so clear pixels in a block don't tint the
                    // result.
                    r += s[0] / 255.0f * sa;
                    g += s[1] / 255.0f * sa;
                    b += s[2] / 255.0f * sa;
                    a += sa;
                }
            uint8_t* o = out.At(x, y);
            o[0] = a > 0 ? Byte(r / a) : 0;
            o[1] = a > 0 ? Byte(g / a) : 0;
            o[2] = a > 0 ? Byte(b / a) : 0;
            o[3] = Byte(a / (factor * factor));
        }
    }
    return out;
}

bool WritePng(const Picture& p, const std::string& file) {
    // The last argument is the row length in bytes: four per pixel, with no padding between rows.
    // The writer returns 0 on failure, which becomes false.
    return stbi_write_png(file.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4) != 0;
}

}  // namespace drawing
