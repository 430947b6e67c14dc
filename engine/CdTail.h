// The reverb's tail as a host needs it: how long the output takes to fall 90 dB
// once the input stops, for a set of parameter values. Reads only its argument
// and constant tables, allocates nothing and takes no lock, so any thread may
// call it (hosts ask for the tail from whichever thread they like).
#pragma once

#include "ZtCDC.h"

// values: the kCdNumParams record values in their natural units (index order of
// the wrapper's table). Returns seconds; 0 when the effect is off.
float ComputeTailSeconds(const float* values);
