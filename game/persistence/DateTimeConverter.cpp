// DateTimeConverter: parse with a fixed fallback, and the count-down text.

#include "game/persistence/DateTimeConverter.h"

namespace game {

using engine::DateTime;
using engine::TimeSpan;

DateTime DateTimeConverter::ToDateTime(std::string_view time) {
    DateTime parsed;
    if (DateTime::TryParse(time, parsed)) return parsed;
    return DateTime(1999, 1, 1);
}

std::string DateTimeConverter::ToCountDown(DateTime pointTime) {
    TimeSpan left = pointTime - DateTime::Now();
    // Handles a moment already passed as well as the exact moment; with a fraction of a second
    // left the text is still "00:00".
    if (left <= TimeSpan::Zero) return "";
    auto two = [](int v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    // Minutes() and Seconds() are the clock parts, not totals: 125 s left gives "02:05", and 3725
    // s gives "01:02:05".
    std::string tail = two(left.Minutes()) + ":" + two(left.Seconds());
    return left.Hours() == 0 ? tail : two(left.Hours()) + ":" + tail;
}

}  // namespace game
