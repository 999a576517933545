// Running a piece of work on a thread with a chosen stack size.
#pragma once

#include <cstddef>
#include <functional>

namespace riviro {

/// Runs `travail` on a new thread whose stack holds `taillePile` bytes and waits for it. When no
/// such thread can be created the work runs on the calling thread instead. An exception thrown
/// by the work is thrown again on the calling thread.
void executerAvecPile(std::size_t taillePile, const std::function<void()>& travail);

}  // namespace riviro
