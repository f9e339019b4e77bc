#pragma once
// The outcome a loader reports through its result callback.

#include <cstdint>

namespace game {

enum class FileStatus : int32_t { Fail = -1, Download = 0, Success = 1, TimeOut = 2, NoInternet = 3, NotFound = 4, Exception = 5 };

}  // namespace game
