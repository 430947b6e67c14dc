// The code forms a pinned render must give the same bits in: the one this
// machine picks, and, where the build also has AVX-encoded copies of the hot
// loops, the SSE2 forms forced on. what(form) names the form for a trace.
#pragma once
#include <string>

#include "dsp/Sse2.h"

namespace rig
{
template <class Body>
void ForEachCodeForm(Body&& body)
{
    body(std::string("the machine's own code"));
#if CALDRINE_AVX_COPIES
    SetAvxCopiesAllowed(false);
    body(std::string("the SSE2 forms"));
    SetAvxCopiesAllowed(true);
#endif
}
}  // namespace rig
