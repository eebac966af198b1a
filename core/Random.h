// core/Random.h
#pragma once

namespace quib {

// The run-time's random numbers, a linear congruential generator over Core.RandSeed:
// seed := seed * 134775813 + 1 (mod 2^32), value seed / 2^32. It is seeded from the clock the
// first time it is used (Randomize), unless a seed was set and Core.RandSeeded raised before.
// GUI thread only.

// Seeds the generator from the clock.
void Randomize();
// The next value, uniform in [0, 1).
double RandomFloat();

}  // namespace quib
