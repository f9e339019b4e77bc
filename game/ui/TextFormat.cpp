// Number formats and small string helpers for labels.
#include "game/ui/TextFormat.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/Utf8.h"

namespace game {

// Non-finite values are named first; the rest print with seven significant digits. That is about
// what a float holds, so 0.1f widened to 0.10000000149 still prints "0.1", and %g drops trailing
// zeros, so 3.0 prints "3". From ten million up the result is in exponent form: 12345678 gives
// "1.234568e+07".
std::string PlainNumber(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    std::string s = buf;
    if (s == "-0") s = "0";
    return s;
}

namespace {
std::string Fixed(double v, int decimals, bool groups) {
    // Halves round away from zero, as players read them (0.25 -> 0.3), not to even.
    if (decimals <= 9 && std::fabs(v) < 1e15) {
        // Scaling turns the last kept digit into the units digit: 0.25 with one decimal becomes
        // 2.5, rounds to 3 and returns as 0.3. Outside the limits above, snprintf does the
        // rounding alone.
        double scale = std::pow(10.0, decimals);
        v = std::round(v * scale) / scale;
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // A small negative can round to nothing but zeros, so -0.001 at two decimals would read
    // "-0.00". The sign goes only when no other digit is left.
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    if (!groups) return s;
    size_t start = s[0] == '-' ? 1 : 0;
    size_t dot = s.find('.');
    size_t end = dot == std::string::npos ? s.size() : dot;
    // Commas go in from right to left so the positions still to come stay valid: 1234567.80 gets
    // one at 4, then at 1, giving 1,234,567.80. The index is signed because it can drop below
    // zero, and stopping at start keeps a comma from following the minus sign.
    for (long i = static_cast<long>(end) - 3; i > static_cast<long>(start); i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}
}  // namespace

std::string FormatNumber(double v, std::string_view f) {
    if (f.empty() || f == "G" || f == "g") return PlainNumber(v);
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(f[0])));
    // A letter counts as a standard format only when alone or before a digit; anything else falls
    // through to the custom pattern. "N" alone means two decimals.
    if ((kind == 'N' || kind == 'F') && (f.size() == 1 || std::isdigit(static_cast<unsigned char>(f[1])))) {
        int decimals = f.size() > 1 ? std::atoi(std::string(f.substr(1)).c_str()) : 2;
        return Fixed(v, std::min(decimals, 15), kind == 'N');
    }
    // Custom: digits after the point, grouping when a ',' comes before it.
    size_t dot = f.find('.');
    // Both '0' and '#' count as a printed digit, so "0.##" shows 1.5 as "1.50"; "#,##0" has no
    // point and gives no decimals.
    int decimals = 0;
    if (dot != std::string_view::npos)
        for (size_t i = dot + 1; i < f.size() && (f[i] == '0' || f[i] == '#'); ++i) ++decimals;
    bool groups = f.substr(0, dot).find(',') != std::string_view::npos;
    return Fixed(v, decimals, groups);
}

std::string FormatComposite(std::string_view c, double v) {
    std::string out;
    size_t i = 0;
    while (i < c.size()) {
        if (c.compare(i, 2, "{0") == 0) {
            size_t close = c.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view inner = c.substr(i + 2, close - i - 2);
                // Just "{0}" and "{0:...}" are placeholders. Text such as "{0,5}" or an unclosed
                // brace is copied out as it stands, one character at a time.
                if (inner.empty() || inner[0] == ':') {
                    out += FormatNumber(v, inner.empty() ? "" : inner.substr(1));
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c[i++];
    }
    return out;
}

namespace {
// Case pairs of the scripts the game's languages use: Latin (with Vietnamese), Greek, Cyrillic.
uint32_t LowerOf(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE && c != 0xD7) return c + 32;
    // Capitals and small letters alternate in these blocks. Here the even code is the capital,
    // 0x100 to 0x101; in the two ranges of the next line the parity flips, 0x139 to 0x13A.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c == 0x1A0 || c == 0x1AF) return c + 1;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x460 && c <= 0x4FF && c % 2 == 0) return c + 1;
    if (c >= 0x1E00 && c <= 0x1EFF && c % 2 == 0) return c + 1;
    return c;
}
uint32_t UpperOf(uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0xE0) return c;
    if (c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x1A1 || c == 0x1B0) return c - 1;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    if (c >= 0x460 && c <= 0x4FF && c % 2 == 1) return c - 1;
    if (c >= 0x1E00 && c <= 0x1EFF && c % 2 == 1) return c - 1;
    return c;
}

template <class F>
std::string MapCase(std::string_view s, F&& map) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        // The loop relies on NextUtf8 moving i past the character when it succeeds; on failure one
        // raw byte is copied and decoding resumes at the next.
        if (auto cp = engine::NextUtf8(s, i)) {
            engine::AppendUtf8(out, map(*cp));
        } else {
            out += s[i++];  // not UTF-8: kept as it is
        }
    }
    return out;
}
}  // namespace

std::string ToLower(std::string_view s) { return MapCase(s, LowerOf); }
std::string ToUpper(std::string_view s) { return MapCase(s, UpperOf); }
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace game
