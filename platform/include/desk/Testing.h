// Hooks for tests: which of its code paths the desktop layer runs.
#pragma once

namespace desk::hooks {

/// The sprite walks the raster core uses on this machine: "avx2", or
/// "baseline" for the portable loops. Chosen at the first sprite blit:
/// ZYN_RASTER_BASELINE=1 in the environment by then forces the baseline, so
/// that tests and fuzzers check it on a CPU that has AVX2.
[[nodiscard]] const char* SpriteWalks();

}  // namespace desk::hooks
