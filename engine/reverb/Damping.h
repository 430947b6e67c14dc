// The description of a damping curve shared by the reverb, its late cores, the
// wrapper's display operations and the editor.
#pragma once

// A damping curve as the displays and the decay profile describe it. For the
// input damping the three values are gains in dB and decay and size are 0; for
// the late damping they are band scales on the decay time.
struct DampSpec
{
    float lowFrequency;   // Hz
    float low;            // dB (input) or scale (late)
    float mid;            // dB or scale
    float highFrequency;  // Hz
    float high;           // dB or scale
    float decay;          // s; 0 for the input damping
    float size;           // factor; 0 for the input damping
};
