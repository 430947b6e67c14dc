// RangeMap: the display axes in both directions, linear and logarithmic, inverted
// or not, and no clamping outside the range.
#include <gtest/gtest.h>

#include "RangeMap.h"

TEST(RangeMap, MapsBothWaysAsEachAxisNeeds)
{
    struct Case
    {
        const char* what;
        RangeMap map;
        bool inverted;
        float value;
        float normalised;
    };
    // Linear is (v - min) / (max - min), logarithmic log(v / min) / log(max / min), and inversion
    // takes the result from 1. So -96 dB on the inverted level axis gives 1 - (-66 / 30) = 3.2,
    // and 2 on the inverted 0.25 to 4 axis gives 1 - log 8 / log 16 = 0.25.
    const Case cases[] = {
        {"default is 0..1 linear", RangeMap(), false, 0.25f, 0.25f},
        {"early damping axis, -12 dB is the middle", RangeMap(-24.0f, 0.0f, false), false, -12.0f, 0.5f},
        {"linear below the range maps below 0", RangeMap(-24.0f, 0.0f, false), false, -144.0f, -5.0f},
        {"frequency axis, 200 Hz is a third", RangeMap(20.0f, 20000.0f, true), false, 200.0f, 1.0f / 3.0f},
        {"frequency axis, the middle is 20 x 1000^0.5", RangeMap(20.0f, 20000.0f, true), false, 632.455532f, 0.5f},
        {"late factor axis, 1 is the middle", RangeMap(0.25f, 4.0f, true), false, 1.0f, 0.5f},
        {"logarithmic above the range maps above 1", RangeMap(0.25f, 4.0f, true), false, 16.0f, 1.5f},
        {"level axis inverted, 0 dB at 0", RangeMap(-30.0f, 0.0f, false), true, 0.0f, 0.0f},
        {"level axis inverted, -30 dB at 1", RangeMap(-30.0f, 0.0f, false), true, -30.0f, 1.0f},
        {"level axis inverted, -96 dB beyond 1", RangeMap(-30.0f, 0.0f, false), true, -96.0f, 3.2f},
        {"inverted logarithmic", RangeMap(0.25f, 4.0f, true), true, 2.0f, 0.25f},
    };
    for (const Case& c : cases)
    {
        // The cases are const and setInverted changes the map, so each one works on a copy.
        RangeMap map = c.map;
        map.setInverted(c.inverted);
        EXPECT_NEAR(map.toNormalised(c.value), c.normalised, 1e-5f) << c.what;
        // The tolerance grows with the value, about 0.06 at 632 Hz, but stays at 1e-4 for values
        // up to 1 in size, 0 dB included.
        EXPECT_NEAR(map.toValue(c.normalised), c.value, 1e-4f * std::max(1.0f, std::fabs(c.value))) << c.what;
    }
}

TEST(RangeMap, InitialisingFormIsNotInverted)
{
    // The middle maps to 0.5 in either direction, so the flag checks are what establish the
    // orientation.
    const RangeMap map(0.0f, 2.5f, false);
    EXPECT_FALSE(map.inverted);
    EXPECT_FALSE(map.logarithmic);
    EXPECT_FLOAT_EQ(map.toNormalised(1.25f), 0.5f);
}
