/*
 * Builds the bank of factory presets at compile time and publishes it through a pointer and the
 * plug-in's descriptor. Each row of kRows pairs a name with a set of current parameter values;
 * rows of the previous generation get theirs from Old, which converts ten stored values.
 * MakeEntries then turns the rows, in order, into entries that hold a copy of the name but only a
 * pointer to the row's values, so kRows has to live as long as the entries. Static assertions stop
 * the build when the number of rows or the length of a name does not fit.
 */
#include "FactoryPresets.h"

#include <array>
#include <iterator>

namespace
{
using Values = std::array<float, kPresetParams>;

// One preset as written in the table, before MakeEntries turns it into a published entry. Values
// is an aggregate, so a row with too many numbers does not compile, but one with too few does, and
// its last parameters become 0. A column left out in the middle therefore moves every later number
// of that row to the wrong parameter.
struct FactoryRow
{
    // Points to a string literal and has no length limit of its own; the limit comes from the
    // entry it is copied to. It must not be null, since NamesFit reads through it.
    const char* name;
    Values values;
};

// A preset of the old generation, kept as its ten values and converted exactly as
// a user's old preset is: wet mix, output gain (dB), decay (s), size (0..1), wet
// delay (s), input and late damping frequencies (Hz), late low scale, diffusion.
constexpr Values Old(float enable, float wetMix, float gain, float decay, float size, float wetDelay, float inDamp,
                     float lateDamp, float loScale, float diffusion)
{
    // The order is the layout ConvertOldValues is given, index by index, so it must not be
    // rearranged to suit the parameter list. "Nightclub v4", for example, puts its decay of 1.4 at
    // index 3, its wet delay of 0.01 at index 5 and its input damping of 5000 at index 6.
    const float old[kOldPresetValues] = { enable,   wetMix, gain,     decay,   size,
                                          wetDelay, inDamp, lateDamp, loScale, diffusion };
    // Starts as zeros: before C++20 a constexpr function may not leave a variable uninitialized,
    // and a parameter the conversion did not write would still have a defined value.
    Values v {};
    // Evaluated by the compiler, because kRows is constexpr, so ConvertOldValues has to stay
    // constexpr with its definition visible here. The wet delay goes in as seconds, while the
    // columns of the current presets hold milliseconds: do not scale it in the table.
    ConvertOldValues(old, v.data());
    return v;
}

// Columns of the current presets, in parameter index order:
//  En  Enable             RT   ReflType (pattern)   RS   ReflSize
//  input damping:  LoF Hz, LoG dB, MidG dB, HiF Hz, HiG dB
//  Alg Late Alg (0 hall, 1 plate), Dec Late Decay s, Size Late Size
//  late damping:   LoF Hz, LoS, MidS, HiF Hz, HiS (decay-time scales)
//  envelope gate:  On, Thresh dB, Attack ms, Hold ms, Release ms
//  Dry and Wet Delay ms, Wet Mix, Late Mix, Output Gain dB, Diffusion
// Gates not in use keep the defaults' -36 dB, 1, 250 and 50 ms so switching one
// on starts from the same place everywhere.
// clang-format off
constexpr FactoryRow kRows[] = {
    //                            En RT  RS    LoF     LoG     MidG   HiF      HiG       Alg Dec      Size  LoF      LoS       MidS     HiF      HiS       On Thresh    Att  Hold     Rel      Dry Wet  WetMix LateMix Out Diff
    {"Default",                  {1, 0,  1,    200,    0,      0,     2000,    0,        0,  2.5,     1,    200,     1,        1,       2000,    1,        0, -36,      1,   250,     50,      0,  0,   0.5,  0.5,    0,  0.5}},
    {"Warm Booth",               {1, 6,  0.6,  200,    0,      0,     3000,    -9,       0,  0.6,     0.55, 200,     1.1,      1,       2500,    0.4,      0, -36,      1,   250,     50,      0,  0,   0.3,  0.3,    0,  0.6}},
    {"Bright Slapback",          {1, 0,  1,    300,    -6,     0,     2000,    0,        0,  0.5,     0.5,  200,     1,        1,       6000,    1.2,      0, -36,      1,   250,     50,      0,  110, 0.35, 0.15,   0,  0.1}},
    {"Vocal Doubler",            {1, 0,  1,    200,    -3,     0,     8000,    -3,       0,  0.5,     0.5,  200,     1,        1,       5000,    0.8,      0, -36,      1,   250,     50,      0,  28,  0.4,  0.05,   0,  0.05}},
    {"Room",                     {1, 5,  1,    200,    0,      0,     6000,    -6,       0,  0.9,     0.8,  200,     1,        1,       4000,    0.7,      0, -36,      1,   250,     50,      0,  0,   0.35, 0.45,   0,  0.6}},
    {"Lead Vocal Room",          {1, 6,  0.9,  150,    -6,     0,     8000,    -3,       0,  1.1,     0.85, 200,     0.9,      1,       6000,    0.8,      0, -36,      1,   250,     50,      0,  20,  0.3,  0.5,    0,  0.7}},
    {"Small Bright Room",        {1, 6,  0.6,  200,    0,      0,     10000,   0,        0,  0.6,     0.6,  200,     1,        1,       6000,    1.2,      0, -36,      1,   250,     50,      0,  0,   0.3,  0.35,   0,  0.55}},
    {"Brassy Bright Room",       {1, 5,  0.85, 200,    0,      0,     5000,    0,        0,  1,       0.8,  200,     1,        1.2,     5000,    1.3,      0, -36,      1,   250,     50,      0,  0,   0.3,  0.45,   0,  0.6}},
    {"Huge Padded Room",         {1, 5,  1.5,  200,    0,      0,     3000,    -12,      0,  1.6,     1.5,  250,     1.2,      1,       2500,    0.35,     0, -36,      1,   250,     50,      0,  15,  0.35, 0.55,   0,  0.85}},
    {"Chamber",                  {1, 7,  1,    200,    0,      0,     7000,    -4,       0,  1.6,     0.9,  200,     1,        1,       5000,    0.7,      0, -36,      1,   250,     50,      0,  5,   0.35, 0.55,   0,  0.7}},
    {"Bright Guitar Chamber",    {1, 8,  1.1,  250,    -6,     0,     12000,   0,        0,  1.4,     0.9,  250,     0.8,      1,       8000,    1.2,      0, -36,      1,   250,     50,      0,  10,  0.3,  0.5,    0,  0.65}},
    {"Big Drum Chamber",         {1, 7,  1.3,  120,    0,      0,     6000,    -6,       0,  1.9,     1.2,  150,     1.3,      1,       4000,    0.6,      0, -36,      1,   250,     50,      0,  10,  0.35, 0.6,    0,  0.8}},
    {"Vocal Stage",              {1, 4,  1,    200,    -6,     0,     8000,    -3,       0,  1.8,     1,    200,     0.9,      1,       6000,    0.7,      0, -36,      1,   250,     50,      0,  30,  0.3,  0.55,   0,  0.7}},
    {"Choir Loft",               {1, 3,  0.9,  200,    0,      0,     6000,    -6,       0,  3.5,     1.2,  200,     1.2,      1,       4000,    0.5,      0, -36,      1,   250,     50,      0,  25,  0.4,  0.7,    0,  0.8}},
    {"Space for Metal Guitar",   {1, 1,  1,    300,    -9,     0,     7000,    -6,       0,  2.2,     1.1,  300,     0.7,      1,       5000,    0.6,      0, -36,      1,   250,     50,      0,  40,  0.3,  0.6,    0,  0.6}},
    {"Small Dark Church",        {1, 3,  0.7,  200,    0,      0,     2500,    -12,      0,  3.8,     1,    200,     1.3,      1,       2000,    0.35,     0, -36,      1,   250,     50,      0,  20,  0.4,  0.7,    0,  0.85}},
    {"Concert Hall",             {1, 1,  1.2,  200,    0,      0,     8000,    -4,       0,  3,       1.3,  200,     1.2,      1,       5000,    0.6,      0, -36,      1,   250,     50,      0,  25,  0.35, 0.65,   0,  0.8}},
    {"Small Hall",               {1, 2,  0.8,  200,    0,      0,     8000,    -3,       0,  2,       0.9,  200,     1.1,      1,       5000,    0.7,      0, -36,      1,   250,     50,      0,  15,  0.35, 0.6,    0,  0.75}},
    {"Bloom Hall",               {1, 2,  1.3,  200,    0,      0,     7000,    -4,       0,  3.5,     1.4,  200,     1.1,      1,       6000,    0.7,      0, -36,      1,   250,     50,      0,  60,  0.4,  0.85,   0,  1}},
    {"Opera Hall",               {1, 1,  1.4,  200,    0,      0,     9000,    -3,       0,  3.2,     1.4,  200,     1.1,      1.05,    6000,    0.7,      0, -36,      1,   250,     50,      0,  30,  0.35, 0.65,   0,  0.8}},
    {"Drum plate",               {1, 9,  1,    150,    -3,     0,     9000,    -2,       1,  1.6,     0.9,  200,     0.9,      1,       8000,    1.2,      0, -36,      1,   250,     50,      0,  5,   0.35, 0.6,    0,  0.75}},
    {"Tame Plate",               {1, 9,  1,    200,    -3.6,   -7.2,  8724.11, -3.04762, 1,  1.07748, 0.85, 156.917, 0.972655, 1.05702, 10699.9, 1.55833,  0, -36,      1,   250,     50,      0,  0,   0.36, 0.24,   0,  0.7}},
    {"Vocal Plate",              {1, 10, 1,    200,    -6,     0,     10000,   -2,       1,  2,       1,    200,     0.8,      1,       9000,    1.1,      0, -36,      1,   250,     50,      0,  40,  0.3,  0.6,    0,  0.8}},
    {"80's Big Hair Snare",      {1, 8,  1.2,  200,    0,      0,     8000,    -2,       0,  2.5,     1.2,  200,     1,        1,       6000,    0.9,      1, -30,      1,   80,      15,      0,  0,   0.5,  0.55,   0,  0.8}},
    {"Tight Gated Toms",         {1, 8,  0.78, 118.921, -10.32, -2.88, 5280.55, -7.68,   1,  2.15341, 0.86, 628.563, 0.6783,   1.51572, 5249.34, 0.801072, 1, -33.6248, 1,   37.3837, 6.42232, 0,  10,  0.5,  0.41,   0,  0.25}},
    {"Shotgun Snare",            {1, 9,  1,    200,    -3,     0,     9000,    0,        1,  1.8,     0.9,  200,     1,        1,       8000,    1.2,      1, -30,      1,   45,      8,       0,  0,   0.5,  0.5,    0,  0.7}},
    {"Gated plate",              {1, 10, 1,    200,    0,      0,     9000,    -2,       1,  2.2,     1.1,  200,     1,        1,       7000,    1,        1, -36,      1,   120,     20,      0,  0,   0.45, 0.65,   0,  0.75}},
    {"Reverse Plate",            {1, 9,  1,    200,    0,      0,     9000,    -3,       1,  3,       1.2,  200,     1,        1,       7000,    0.9,      1, -40,      400, 150,     5,       0,  30,  0.5,  0.9,    0,  0.9}},
    {"In the Cave",              {1, 3,  1.5,  200,    0,      0,     3000,    -9,       0,  5,       1.5,  200,     1.4,      1,       2500,    0.4,      0, -36,      1,   250,     50,      0,  50,  0.45, 0.7,    0,  0.6}},
    {"Ghostly Ending",           {1, 2,  1.2,  300,    -9,     0,     5000,    -6,       0,  8,       1.5,  300,     0.6,      1,       3000,    0.5,      0, -36,      1,   250,     50,      0,  80,  0.45, 0.9,    0,  1}},
    {"Gigantic",                 {1, 1,  1.5,  200,    0,      0,     8000,    -4,       0,  12,      1.5,  200,     1.2,      1,       5000,    0.6,      0, -36,      1,   250,     50,      0,  60,  0.45, 0.8,    0,  0.9}},
    {"Trailing into the Mist",   {1, 2,  1.5,  200,    0,      0,     4000,    -9,       0,  20,      1.5,  200,     1,        1,       2500,    0.45,     0, -36,      1,   250,     50,      0,  100, 0.5,  0.95,   0,  1}},
    {"Pad Generation",           {1, 0,  1,    200,    0,      0,     6000,    -3,       0,  60,      1.5,  200,     0.8,      1,       4000,    0.6,      0, -36,      1,   250,     50,      0,  0,   0.6,  1,      0,  1}},
    {"Echo-verb",                {1, 11, 1,    200,    0,      0,     6000,    -4,       0,  1.8,     1,    200,     1,        1,       5000,    0.7,      0, -36,      1,   250,     50,      0,  120, 0.4,  0.4,    0,  0.15}},
    {"Trippy Echoes",            {1, 12, 1.5,  200,    0,      0,     4000,    -6,       0,  2.5,     1.2,  200,     1,        1,       4000,    0.6,      0, -36,      1,   250,     50,      0,  250, 0.45, 0.3,    0,  0.1}},
    {"Vox Splatter-Delay",       {1, 12, 0.8,  300,    -9,     0,     7000,    -3,       0,  1.2,     0.8,  200,     0.8,      1,       5000,    0.7,      0, -36,      1,   250,     50,      0,  90,  0.35, 0.25,   0,  0.2}},
    {"Filtered SlapDelay",       {1, 11, 0.6,  640,    -18,    0,     2500,    -18,      0,  0.6,     0.6,  400,     0.5,      1,       2500,    0.4,      0, -36,      1,   250,     50,      0,  30,  0.35, 0.1,    0,  0.05}},

    // The previous generation's presets, as it stored them.
    //                                En WetMix Gain Decay Size  WetDly(s) InDamp  LateDamp LoScale Diff
    {"Tiny Room, Bright v4",     Old(1, 1,     0,   0.5,  0.2,  0,        20000,  12000,   0.8,    1)},
    {"Tiny Room, Muffled v4",    Old(1, 1,     0,   0.5,  0.2,  0,        1800,   1500,    1.2,    1)},
    {"Studio v4",                Old(1, 1,     0,   1,    0.6,  0,        2782.2, 3101.3,  0.7,    1)},
    {"Studio, bright v4",        Old(1, 1,     0,   1,    0.6,  0,        20000,  8000,    0.7,    1)},
    {"Studio, warm v4",          Old(1, 1,     0,   1.2,  0.6,  0,        2000,   1800,    1.2,    1)},
    {"Nightclub v4",             Old(1, 1,     0,   1.4,  0.7,  0.01,     5000,   4000,    1,      1)},
    {"Nightclub, bright v4",     Old(1, 1,     0,   1.4,  0.7,  0.01,     20000,  9000,    0.9,    1)},
    {"Nightclub, warm v4",       Old(1, 1,     0,   1.6,  0.7,  0.01,     2500,   2000,    1.3,    1)},
    {"Concert hall v4",          Old(1, 1,     0,   2.8,  0.9,  0.02,     6000,   5000,    1.1,    1)},
    {"Concert hall, bright v4",  Old(1, 1,     0,   2.6,  0.9,  0.02,     20000,  10000,   1,      1)},
    {"Concert hall, warm v4",    Old(1, 1,     0,   3,    0.9,  0.02,     3000,   2500,    1.3,    1)},
    {"Cathedral v4",             Old(1, 1,     0,   5.5,  1,    0.04,     4000,   3500,    1.3,    1)},
    {"Cathedral, bright v4",     Old(1, 1,     0,   5,    1,    0.04,     20000,  9000,    1.1,    1)},
    {"Outdoor ambience v4",      Old(1, 1,     0,   0.6,  1,    0.03,     8000,   6000,    0.5,    1)},
    {"Small resonant space v4",  Old(1, 1,     0,   1.5,  0.3,  0,        20000,  20000,   1.5,    1)},
    {"PA System v4",             Old(1, 1,     0,   1.8,  0.8,  0.06,     500,    2000,    0.6,    1)},
    {"Scatter Verb v4",          Old(1, 1,     0,   1.2,  0.5,  0.08,     9000,   7000,    0.8,    1)},
    {"Thud Verb v4",             Old(1, 1,     0,   0.8,  0.4,  0,        300,    400,     2,      1)},
    {"Menace Verb v4",           Old(1, 1,     0,   4,    0.8,  0.05,     1200,   1000,    1.6,    1)},
    {"Large Concert v4",         Old(1, 1,     0,   3.2,  1,    0.025,    7000,   6000,    1.1,    1)},
    {"Live Hall v4",             Old(1, 1,     0,   2.2,  0.85, 0.015,    10000,  8000,    1,      1)},
    {"Grand Hall v4",            Old(1, 1,     0,   3.6,  1,    0.03,     8000,   6500,    1.2,    1)},
    {"Gymnasium v4",             Old(1, 1,     0,   2.4,  0.9,  0.01,     20000,  12000,   0.8,    1)},
    {"Small room v4",            Old(1, 1,     0,   0.7,  0.35, 0,        6000,   5000,    1,      1)},
    {"Bathroom v4",              Old(1, 1,     0,   1.1,  0.25, 0,        20000,  20000,   0.9,    1)},
    {"Oil Drum v4",              Old(1, 1,     0,   1.3,  0.2,  0,        20000,  20000,   1.8,    1)},
    {"Delay Verb v4",            Old(1, 1,     0,   1.5,  0.6,  0.25,     6000,   5000,    1,      1)},
    {"Dark Room v4",             Old(1, 1,     0,   0.9,  0.4,  0,        1500,   1200,    1.2,    1)},
    {"Church v4",                Old(1, 1,     0,   4.2,  0.95, 0.03,     5000,   4000,    1.3,    1)},
    {"Medium Room v4",           Old(1, 1,     0,   1,    0.5,  0,        8000,   6000,    1,      1)},
    {"Richochet v4",             Old(1, 1,     0,   1.2,  0.6,  0.15,     12000,  9000,    0.9,    1)},
    {"Slapback Echo v4",         Old(1, 1,     0,   0.5,  0.3,  0.12,     10000,  8000,    0.8,    1)},
};
// clang-format on
static_assert(std::size(kRows) == kNumFactoryPresets, "one row per factory preset");

// Room for a name in an entry, terminator included. Taken from the member itself, so the check and
// the copy below follow when its size changes. Kept as int to compare with the int counters
// without mixing signed and unsigned.
constexpr int kNameSize = static_cast<int>(sizeof(FactoryPresetEntry::name));

// Measures each name in the table and stops at the first that is too long. It is constexpr so that
// the static assertion below can call it; nothing has to be checked at run time.
constexpr bool NamesFit()
{
    // Covers the rows of both generations, as they share the one table.
    for (const FactoryRow& row : kRows)
    {
        // Counts the characters before the terminator by hand, since the standard strlen cannot be
        // relied on in a constant expression.
        int n = 0;
        while (row.name[n] != 0)
            ++n;
        // The extra one is the terminator. "Concert hall, bright v4" counts 23 characters and so
        // needs a name size of at least 24; a name that fills the array exactly, without space for
        // the final zero, is rejected.
        if (n + 1 > kNameSize)
            return false;
    }
    return true;
}
// Without this check a long name would still build, because the copy in MakeEntries stops at the
// end of the array, and the preset would show up with its name cut short.
static_assert(NamesFit(), "a factory preset name must fit its entry with its terminator");

// Turns the rows into the published form. Entry i comes from row i, so the order of the table is
// the order of the presets, and inserting a row moves the index of those after it.
constexpr std::array<FactoryPresetEntry, kNumFactoryPresets> MakeEntries()
{
    // The zeros matter for the names: the copy below writes no terminator and relies on the
    // characters it leaves untouched.
    std::array<FactoryPresetEntry, kNumFactoryPresets> entries {};
    // Stays inside kRows because the assertion after the table ties its length to
    // kNumFactoryPresets.
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        // Copies up to the terminator and never writes the last character of the array. For "Room"
        // it writes indices 0 to 3, and index 4 keeps its zero as the end of the string. The first
        // condition also keeps the index inside the entry's array.
        for (int n = 0; n + 1 < kNameSize && kRows[i].name[n] != 0; ++n)
            entries[i].name[n] = kRows[i].name[n];
        // Only the address is stored, so an entry shares the numbers of its row. This works in a
        // constant because kRows has static storage; pointing at a local copy of the values would
        // not compile here and would dangle at run time.
        entries[i].values = kRows[i].values.data();
    }
    // Returning by value is sound: the stored pointers lead to kRows, not into this local array.
    return entries;
}

// Being constexpr, the table is ready before any constructor of a static object runs, so such code
// can already read the presets. It is read-only; a preset that is to be edited has to be copied
// first.
constexpr std::array<FactoryPresetEntry, kNumFactoryPresets> kFactoryEntries = MakeEntries();
}  // namespace

// Points to the same entries as the descriptor below. There is no end marker after the last one,
// so a loop over them needs kNumFactoryPresets, which the descriptor carries beside its own
// pointer.
const FactoryPresetEntry* const Cd6FactoryPresets = kFactoryEntries.data();

// clang-format off
const PlugDescriptor Cd6PlugDescriptor = {
    "Caldrine 6",
    kFactoryEntries.data(),
    kNumFactoryPresets,
    kPresetParams,
    0,
    &Cd6Product,
    Cd6PresetConverters,
    kNumPresetConverters,
};
// clang-format on
