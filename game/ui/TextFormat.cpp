// Number formats and small string helpers for labels.
#include "game/ui/TextFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace game {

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
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    if (!groups) return s;
    size_t start = s[0] == '-' ? 1 : 0;
    size_t dot = s.find('.');
    size_t end = dot == std::string::npos ? s.size() : dot;
    for (long i = static_cast<long>(end) - 3; i > static_cast<long>(start); i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}
}  // namespace

std::string FormatNumber(double v, std::string_view f) {
    if (f.empty() || f == "G" || f == "g") return PlainNumber(v);
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(f[0])));
    if ((kind == 'N' || kind == 'F') && (f.size() == 1 || std::isdigit(static_cast<unsigned char>(f[1])))) {
        int decimals = f.size() > 1 ? std::atoi(std::string(f.substr(1)).c_str()) : 2;
        return Fixed(v, std::min(decimals, 15), kind == 'N');
    }
    // Custom: digits after the point, grouping when a ',' comes before it.
    size_t dot = f.find('.');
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

std::string ToLower(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}
std::string ToUpper(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace game
