/*
 * Both lookups clamp to the end points, bisect to two neighbouring pairs and interpolate between
 * them; neither checks that its key column ascends.
 */
#include "dsp/BreakpointTable.h"

float BreakpointTable::Lookup(const BreakpointTable* table, float x)
{
    const BreakpointPair* p = table->pairs;
    const int count = table->count;
    if (p == nullptr || count <= 0)
        return x;
    if (x <= p[0].x)
        return p[0].y;
    // A single pair is answered by these two end tests, so the search starts with at least two.
    if (x >= p[count - 1].x)
        return p[count - 1].y;
    // p[lo].x <= x < p[hi].x throughout, so the interval below is never empty.
    int lo = 0;
    int hi = count - 1;
    while (hi > lo + 1)
    {
        const int mid = (lo + hi) / 2;
        if (p[mid].x <= x)
            lo = mid;
        else
            hi = mid;
    }
    // Between (2, 10) and (4, 20), x = 3 gives 10 + 5 * 1 = 15.
    return p[lo].y + (p[hi].y - p[lo].y) / (p[hi].x - p[lo].x) * (x - p[lo].x);
}

float BreakpointTable::ReverseLookup(const BreakpointTable* table, float y)
{
    const BreakpointPair* p = table->pairs;
    const int count = table->count;
    if (p == nullptr || count <= 0)
        return y;
    if (y <= p[0].y)
        return p[0].x;
    if (y >= p[count - 1].y)
        return p[count - 1].x;
    // Inside a flat run lo settles on its last point: y values 1, 5, 5, 9 at y = 5 return the
    // third x, and the divisor stays above zero.
    int lo = 0;
    int hi = count - 1;
    while (hi > lo + 1)
    {
        const int mid = (lo + hi) / 2;
        if (p[mid].y <= y)
            lo = mid;
        else
            hi = mid;
    }
    return p[lo].x + (p[hi].x - p[lo].x) / (p[hi].y - p[lo].y) * (y - p[lo].y);
}
