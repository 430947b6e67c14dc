// What caldrine-render and caldrine-host share: the options, their checks, the
// host-block cycle with its --at splits, and the WAV files on both sides.
//
// The contract both tools keep: every argument and the input are checked before
// OUT is created; bad input gets one line on stderr ("<tool>: <problem>") and
// exit status 2, and no file is written; OUT is written to a temporary sibling
// and replaces an old file only once it is complete.
#pragma once
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cli
{
constexpr int kExitBadInput = 2;
constexpr int kExitFailed = 1;
constexpr unsigned kDefaultBlock = 512;
constexpr uint64_t kMaxBlock = 1 << 24;  // frames; a host block beyond this is a typo, not a host
// Longest output, in frames: a stereo 32-bit float WAV's data chunk must fit its
// 32-bit size field (about 3 h 6 min at 48 kHz).
constexpr int64_t kMaxOutputFrames = (int64_t) ((0xffffffffull - 64) / 8);

// The name bad-input lines start with.
void SetToolName(const char* name);
// One line on stderr and exit status 2 (bad input) or 1 (the work failed).
// Nothing runs after it: no destructor, no handler.
[[noreturn]] void BadInput(const std::string& message);
[[noreturn]] void Failed(const std::string& message);

// A whole unsigned decimal number, digits only.
bool ParseCount(const std::string& text, uint64_t& out);
// A finite decimal number in the "C" locale, the whole text: digits, one point,
// an exponent; no hexadecimal, no "inf" or "nan", no leading blank.
bool ParseNumber(const std::string& text, double& out);

// One --set I=V or --at FRAME:I=V.
struct Change
{
    bool timed = false;
    uint64_t frame = 0;  // on the output timeline; 0 for --set
    int index = 0;
    std::string value;   // V as given
    std::string text;    // the argument, for messages
};

struct Options
{
    std::vector<std::string> positional;
    std::vector<unsigned> blocks;  // never empty after Parse
    std::vector<Change> changes;   // command-line order
    double tailSeconds = 0.0;
    // The tool's own options with one value (--plugin, --state-in ...), last one wins.
    std::vector<std::pair<std::string, std::string>> named;

    std::string Named(const std::string& option) const;
    bool Has(const std::string& option) const;
};

// argv[first..]: --block, --set, --at and --tail when listed in `allowed`, and the
// other listed options, each taking one value. Anything else that starts with
// '-' is an unknown option. indexLimit: parameter indices 0..indexLimit-1 (a
// negative limit: any index; the tool checks it once it knows its parameters).
Options Parse(int argc, char** argv, int first, const std::vector<std::string>& allowed, int indexLimit);

// The order changes apply in: the --set ones before the first block, then the
// --at ones by frame; at one frame in command-line order.
std::vector<Change> InApplyOrder(const std::vector<Change>& changes);

// The host block cycle over `total` frames. Each host block is split where a
// timed change falls inside it (the cycle is not shifted by a split); apply runs
// for each change at the start of the piece it begins, process for each piece.
void RunBlocks(int64_t total, const std::vector<unsigned>& blocks, const std::vector<Change>& ordered,
               const std::function<void(const Change&)>& apply,
               const std::function<void(int64_t pos, unsigned frames)>& process);

juce::File ResolvePath(const std::string& path);

// The input WAV, read with JUCE's reader after its chunks were checked: a data
// chunk longer than the file (a cut-off file) or a broken chunk list is refused,
// as is anything but 1 or 2 channels.
struct Input
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    int channels = 0;
    double rate = 0.0;
    int64_t frames = 0;
};
Input OpenInput(const std::string& path);

// OUT: not the input (also through another name of the same file), not a
// directory, in an existing folder. Refused as bad input.
void CheckOutput(const std::string& inPath, const std::string& outPath);

// Input plus tail, within kMaxOutputFrames; refused as bad input otherwise.
int64_t OutputFrames(int64_t inputFrames, double tailSeconds, double rate);

// A stereo 32-bit float WAV as a non-PCM WAV carries it: a format chunk with
// its extension size, a fact chunk with the frame count, the data. Written to a
// temporary file that replaces OUT in Finish.
class FloatWavWriter
{
public:
    FloatWavWriter(const juce::File& out, double rate, int channels);
    ~FloatWavWriter();
    bool OpenedOk() const { return stream != nullptr && ok; }
    // Channel-major: one pointer per channel.
    bool Write(const float* const* channels, int frames);
    // Sizes filled in, OUT replaced; false (and OUT untouched) on a failure.
    bool Finish();

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temp;
    std::unique_ptr<juce::FileOutputStream> stream;
    int numChannels = 2;
    uint32_t rate = 0;
    int64_t frames = 0;
    bool ok = true;
    std::vector<float> interleaved;
};
}  // namespace cli
