// A piecewise-linear table of (x, y) points with forward and reverse lookup: the
// late cores' decay tables and the meter scales. Read-only after set-up, so any
// thread may look up.
#pragma once
#include <cstdint>

struct BreakpointPair
{
    float x;
    float y;
};

struct BreakpointTable
{
    const BreakpointPair* pairs;  // ascending in x for Lookup, in y for ReverseLookup
    int32_t count;

    // y at x, interpolated linearly; the end values outside the table; x itself
    // when the table has no pairs.
    static float Lookup(const BreakpointTable* table, float x);
    static float Lookup(const BreakpointTable& table, float x) { return Lookup(&table, x); }

    // x at y: the same with the roles of x and y exchanged.
    static float ReverseLookup(const BreakpointTable* table, float y);
    static float ReverseLookup(const BreakpointTable& table, float y) { return ReverseLookup(&table, y); }
};
