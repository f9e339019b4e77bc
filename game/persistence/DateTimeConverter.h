#pragma once
// Date-time helpers of the profile: reading back the date-time texts it stores, and the
// time-left text of count-down labels.

#include <string>
#include <string_view>

#include "engine/core/DateTime.h"

namespace game {

class DateTimeConverter {
public:
    // Text as the profile writes it ("MM/dd/yyyy HH:mm:ss", local time); text that cannot be
    // read gives 1 January 1999 00:00:00.
    static engine::DateTime ToDateTime(std::string_view time);
    // Time left from now until `pointTime`: "mm:ss" below an hour, else "hh:mm:ss"; whole days
    // are dropped (25 hours left reads 01:00:00). Nothing left gives "".
    static std::string ToCountDown(engine::DateTime pointTime);
};

}  // namespace game
