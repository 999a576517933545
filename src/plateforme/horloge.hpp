// The current time, for everything that stamps or compares collaboration times.
#pragma once

#include <cstdint>
#include <functional>

namespace riviro {

/// Milliseconds since 1970-01-01 UTC.
[[nodiscard]] std::int64_t maintenantMs();

/// A source of the current time; tests hand in a fixed one.
using Horloge = std::function<std::int64_t()>;

}  // namespace riviro
