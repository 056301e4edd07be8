// The program's rating bands, found by rating averages: every limit is a
// whole or half number, so each one, the Singles either side of it and the
// stretch up to the next half tell the whole table. One band a line:
// "LOW LOW_INCLUDED HIGH HIGH_INCLUDED RATING", HIGH "inf" for the top band.
#include <cmath>
#include <cstdio>

#include "single_values.h"
#include "speedtest/driver.h"
#include "speedtest/rating.h"

namespace {

constexpr float TOP = 5000; // above every limit
constexpr float FAR_ABOVE = 1e9f;

float rated(float average) {
    rating = 0;
    sample_sum = single_of(average);
    rate_speed();
    return float_of(rating);
}

struct Band {
    float low;
    bool low_included;
    float high;
    bool high_included;
    float rating;
};

void print(const Band& band) {
    if (band.rating == 0) return;
    std::printf("%g %d ", band.low, band.low_included);
    if (std::isinf(band.high))
        std::printf("inf 0");
    else
        std::printf("%g %d", band.high, band.high_included);
    std::printf(" %g\n", band.rating);
}

} // namespace

int main() {
    set_band_limits();
    Band band{0, true, 0, true, rated(0)};
    // Each half h is a point, then the open stretch up to h + 0.5.
    for (float half = 0; half <= TOP; half += 0.5f) {
        const float at = rated(half);
        const float above = half < TOP ? rated(std::nextafter(half, TOP)) : rated(FAR_ABOVE);
        const float before = rated(std::nextafter(half, 0.0f)); // at 0, 0 itself
        if (at != before) {
            band.high = half;
            band.high_included = false;
            print(band);
            band = Band{half, true, half, true, at};
        }
        if (above != at) {
            band.high = half;
            band.high_included = true;
            print(band);
            band = Band{half, false, half, false, above};
        }
    }
    band.high = INFINITY;
    print(band);
    return 0;
}
