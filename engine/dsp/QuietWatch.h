// Whether a recursive effect's whole state (its ring, its filter states) is
// known to be exactly zero, so that a block of zero input would leave it zero
// and give zero output: such a block need not run, only the ring's index moves
// on. Zeros of either sign count as zero: a zero's sign never reaches a non-zero
// value, and the output meter writes every zero as +0.
//
// The state is scanned only after a stretch of zero input, at most once per
// interval frames, so the scan costs little per frame; the knowledge is lost as
// soon as a block runs on input that is not all zero (or while ramping).
#pragma once
#include <cstdint>

struct QuietWatch
{
    bool quiet = false;
    uint32_t zeroFrames = 0;  // frames of zero input run since the last scan

    // After a block that ran; scan() tells whether the whole state is zero now.
    template <class Scan>
    void AfterBlock(bool zeroInput, unsigned n, uint32_t interval, Scan&& scan)
    {
        quiet = false;
        if (!zeroInput)
        {
            zeroFrames = 0;
            return;
        }
        zeroFrames += n;
        if (zeroFrames >= interval)
        {
            zeroFrames = 0;
            quiet = scan();
        }
    }

    void Lose()
    {
        quiet = false;
        zeroFrames = 0;
    }
};
