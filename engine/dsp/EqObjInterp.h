// Second-order filter sections: their design, their response at a unit phasor,
// and a two-channel section that changes its settings without clicks (small
// changes ramp the coefficients, big ones crossfade from the old filter to the new).
//
// Lifecycle: EqObjInterp::Create allocates (malloc); SetSpec, Process, Clear and
// SetRampLength never allocate or lock. Designing while a ramp is under way past
// its first frames logs one line at debug level (4). One thread at a time (the
// audio thread once running). DesignEqSection and EqSectionMagSq touch only their
// arguments: callable from any thread.
#pragma once
#include <cstdint>

// Section types. Only the two plain shelves are used by the reverb; the others
// keep their numbers so that a type value means the same everywhere. Any other
// number designs a section that passes its input unchanged.
enum EqSectionType
{
    kEqLopass = 0,         // "Lopass": two poles, one zero at fs/2; DC gain = overall gain
    kEqLopass2 = 1,        // two poles, two zeros at fs/2
    kEqHipass = 2,         // "Hipass"
    kEqParametric = 3,     // "P-metric": bell, width in octaves
    kEqNotch = 4,          // "Notch", width in octaves
    kEqBandpass = 5,       // "Bandp", width in octaves
    kEqLowShelf = 6,       // "Lo Shelf", Q 0.70710677
    kEqHighShelf = 7,      // "Hi Shelf", Q 0.70710677
    kEqVintLowShelf = 8,   // "Vint LS": slope 0.7071..1.4142 in the Q field
    kEqVintHighShelf = 9,  // "Vint HS"
    kEqResLowShelf = 10,   // "Res LS": Q from the Q field, at least 0.5
    kEqResHighShelf = 11,  // "Res HS"
};

struct EqSpec
{
    float sampleRate;   // Hz
    float frequency;    // Hz
    float q;            // Q or width, by type (ignored by the plain shelves)
    float gain;         // dB
    float overallGain;  // linear factor on the numerator
};

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
struct EqCoeffs
{
    double b0;
    double b1;
    double b2;
    double a1;
    double a2;
};

// Double precision throughout; every result is finite whatever the setting.
EqCoeffs DesignEqSection(int type, const EqSpec& spec);

// |H|^2 at the unit phasor (x, y) = (cos w, -sin w), as FillLogFreqPhasors writes it.
double EqSectionMagSq(const EqCoeffs& c, float x, float y);
inline double EqSectionMagSq(const EqCoeffs& c, const float* phasor) { return EqSectionMagSq(c, phasor[0], phasor[1]); }

struct EqObjInterp
{
    static constexpr int32_t kCrossfadeFlag = 4;  // in flags: the running ramp is a crossfade

    int32_t heldFlag;  // a held setting waits
    EqSpec heldSpec;   // the latest setting that arrived during a ramp
    int32_t flags;
    int32_t type;          // section type of the coefficients in use
    int32_t targetType;    // section type of the target
    int32_t numChannels;   // 2
    EqSpec spec;           // setting of the coefficients in use
    EqSpec targetSpec;     // setting being ramped to
    EqCoeffs coeffs;       // in use
    EqCoeffs target;       // crossfade: the new filter; coefficient ramp: per-frame increments
    EqCoeffs savedTarget;  // coefficient ramp: the exact target
    double* stateA;        // numChannels x (w1, w2): Direct Form II state of the coefficients in use
    double* stateB;        // the new filter's state during a crossfade
    float crossfadeGain;   // weight of the new filter
    float crossfadeStep;   // 1 / rampLength
    uint32_t rampLength;   // frames per ramp: the owner's interpolation length; 0 until set
    uint32_t remaining;    // frames left in the running ramp; 0 when steady

    // All coefficients 0 (silent) until the first SetSpec, which the owner makes
    // at construction. nullptr, with nothing left allocated, when memory runs out.
    static EqObjInterp* Create(int type);
    static void Free(EqObjInterp* eq);  // nothing when null

    // ramp: the owner's CanInterp. A setting that arrives while a ramp is under way
    // waits (the latest one wins) and starts the next ramp at the beginning of the
    // first Process call after that ramp has ended. A setting designed directly
    // discards any held one.
    static void SetSpec(EqObjInterp* eq, const EqSpec& spec, bool ramp);

    // in and out: two channel pointers; in place allowed. Returns whether a ramp
    // is still running.
    static bool Process(EqObjInterp* eq, float* const* in, float* const* out, unsigned n);

    // Ends a running ramp at its target, designs a held setting at once, and zeroes
    // both filter states.
    static void Clear(EqObjInterp* eq);

    // Frames per ramp (the owner's interpolation length); 0 makes every change jump.
    static void SetRampLength(EqObjInterp* eq, uint32_t frames);

    // Designs the setting for type and starts a coefficient ramp or a crossfade when ramp
    // is set and a ramp length is known; else takes it at once.
    static void Design(EqObjInterp* eq, const EqSpec& spec, int type, bool ramp);

    // True when the change from the current settings to (type, spec) crossfades.
    static bool IsBigChange(const EqObjInterp* eq, const EqSpec& spec, int type);
};
