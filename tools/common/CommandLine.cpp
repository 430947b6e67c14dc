/*
 * Turns command-line text into checked options, opens the input WAV, plans the output and writes
 * it. A tool would parse its options, open the input, check the output path and length, and only
 * then create a FloatWavWriter, because the checks end the process on bad input instead of
 * returning an error. InApplyOrder prepares the list that RunBlocks walks while it cuts the
 * timeline into pieces. The writer reports failures through return values, and its target changes
 * only in Finish.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

#include "PlatCLocale.h"

namespace cli
{
namespace
{
// Holds the pointer given to SetToolName, not a copy, so that string must live as long as the
// process may still report an error.
const char* gToolName = "caldrine";

[[noreturn]] void Exit(int status, const std::string& message)
{
    // _Exit does not flush stdio, so all open streams are flushed by hand first. It also skips
    // destructors: a FloatWavWriter still alive at this point does not delete its temporary file.
    std::fprintf(stderr, "%s: %s\n", gToolName, message.c_str());
    std::fflush(nullptr);
    std::_Exit(status);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "I=V" with a decimal index.
Change ParseAssignment(const std::string& option, const std::string& whole, const std::string& text, int indexLimit)
{
    // The first '=' splits the text, so the value may contain more of them and may be empty. It is
    // kept as text and not checked here: "3=-6.5" gives index 3 and value "-6.5".
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        BadInput(option + " " + whole + ": expected " + (option == "--at" ? "FRAME:I=V" : "I=V"));
    uint64_t index = 0;
    const std::string range = indexLimit > 0 ? "0.." + std::to_string(indexLimit - 1) : "a whole number";
    // With a limit of 10 the indices 0 to 9 pass. Without a positive limit the last test still
    // applies, so that the cast to int below cannot overflow.
    if (!ParseCount(text.substr(0, eq), index) || (indexLimit > 0 && index >= (uint64_t) indexLimit) ||
        index > (uint64_t) 0x7fffffff)
        BadInput(option + " " + whole + ": parameter index must be " + range);
    Change c;
    c.index = (int) index;
    c.value = text.substr(eq + 1);
    c.text = whole;
    return c;
}

// Assembled byte by byte, so neither the byte order nor the alignment rules of the machine matter:
// 12 00 00 00 in hex reads as 18.
uint32_t Read32(const unsigned char* p) { return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24; }

// The RIFF chunk list of a WAV file: "" when sound, else what is wrong.
std::string CheckChunks(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return "cannot be read";
    const int64_t size = in.getTotalLength();
    unsigned char head[12];
    if (in.read(head, 12) != 12)
        return "not a WAV file (shorter than a RIFF header)";
    if (std::memcmp(head, "RF64", 4) == 0)
        return "";  // sizes live in the ds64 chunk; JUCE's reader checks them
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return "not a WAV file (no RIFF/WAVE header)";
    // The first chunk follows the 12-byte header. Each pass moves on by at least the 8 bytes of a
    // chunk header, so the loop ends even on chunks of length zero.
    int64_t pos = 12;
    while (pos + 8 <= size)
    {
        unsigned char chunk[8];
        in.setPosition(pos);
        if (in.read(chunk, 8) != 8)
            break;
        // 64 bits wide, so that a length near 4 GB cannot wrap around when the position is added
        // and slip past the size test.
        const int64_t length = Read32(chunk + 4);
        const int64_t end = pos + 8 + length;
        if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (end > size)
                return "truncated: the data chunk holds " + std::to_string(length) + " bytes, the file only " +
                       std::to_string(size - pos - 8);
            // The walk stops at the data chunk; whatever follows it is not looked at.
            return "";
        }
        if (end > size)
            return "malformed: the \"" + std::string((const char*) chunk, 4) + "\" chunk runs past the end of the file";
        // Chunks start on even offsets, so an odd length is followed by a pad byte. A 5-byte chunk
        // at 12 ends at 25 and the next one starts at 26.
        pos = end + (length & 1);
    }
    return "malformed: no data chunk";
}

#if !JUCE_WINDOWS
bool SameFileOnDisk(const juce::File& a, const juce::File& b)
{
    struct stat sa;
    struct stat sb;
    // Device and inode together identify a file, and stat follows symbolic links, so links of both
    // kinds are recognised. If either path does not exist the answer is false, which lets a new
    // output file through.
    return stat(a.getFullPathName().toRawUTF8(), &sa) == 0 && stat(b.getFullPathName().toRawUTF8(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
#else
bool SameFileOnDisk(const juce::File& a, const juce::File& b) { return a == b; }
#endif

// JUCE's writeShort and writeInt store the low byte first on every platform, as WAV requires.
void Put16(juce::OutputStream& s, uint32_t v) { s.writeShort((short) (uint16_t) v); }
void Put32(juce::OutputStream& s, uint32_t v) { s.writeInt((int) v); }
}  // namespace

void SetToolName(const char* name) { gToolName = name; }
void BadInput(const std::string& message) { Exit(kExitBadInput, message); }
void Failed(const std::string& message) { Exit(kExitFailed, message); }

bool ParseCount(const std::string& text, uint64_t& out)
{
    // Eighteen digits stay below 2^63, so the sum cannot overflow and RunBlocks can cast a frame
    // to int64_t. Leading zeros count towards the limit. On failure out keeps its old value.
    if (text.empty() || text.size() > 18)
        return false;
    uint64_t v = 0;
    for (char c : text)
    {
        if (!IsDigit(c))
            return false;
        v = v * 10 + (uint64_t) (c - '0');
    }
    out = v;
    return true;
}

bool ParseNumber(const std::string& text, double& out)
{
    // [sign] digits [. digits] [e [sign] digits], at least one digit before the exponent.
    size_t i = 0;
    // The scan fixes the accepted grammar before any conversion, because strtod-style parsing
    // would also take blanks, "inf" or "0x10". So ".5" and "5." pass, while "." and "1e" fail.
    const size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && IsDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == '.')
    {
        ++i;
        while (i < n && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < n && IsDigit(text[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    char* end = nullptr;
    const double v = PlatStrtodC(text.c_str(), &end);
    // The conversion must end where the scan did, and a result that overflowed to infinity is
    // refused.
    if (end != text.c_str() + n || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

std::string Options::Named(const std::string& option) const
{
    // An absent option and one given an empty value both return an empty string; Has tells them
    // apart.
    std::string value;
    for (const auto& [name, v] : named)
        if (name == option)
            value = v;
    return value;
}

bool Options::Has(const std::string& option) const
{
    return std::any_of(named.begin(), named.end(), [&](const auto& nv) { return nv.first == option; });
}

Options Parse(int argc, char** argv, int first, const std::vector<std::string>& allowed, int indexLimit)
{
    Options o;
    auto isAllowed = [&](const std::string& name) {
        return std::find(allowed.begin(), allowed.end(), name) != allowed.end();
    };
    for (int i = first; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // A lone "-" and an empty argument count as positional.
        if (arg.size() < 2 || arg[0] != '-')
        {
            o.positional.push_back(arg);
            continue;
        }
        if (!isAllowed(arg))
            BadInput("unknown option " + arg);
        if (i + 1 >= argc)
            BadInput(arg + " needs a value");
        // The next argument is taken as the value even when it starts with '-', so "--tail -1"
        // reaches the range check below instead of being read as an option.
        const std::string value = argv[++i];
        if (arg == "--block")
        {
            // A later --block replaces the earlier list instead of extending it.
            o.blocks.clear();
            size_t start = 0;
            for (;;)
            {
                const size_t comma = value.find(',', start);
                const std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                uint64_t frames = 0;
                // An empty item, as in "256,,512" or after a trailing comma, fails ParseCount and
                // is refused here too.
                if (!ParseCount(item, frames) || frames < 1 || frames > kMaxBlock)
                    BadInput("--block " + value + ": block sizes must be whole numbers of frames, 1 to " +
                             std::to_string(kMaxBlock));
                o.blocks.push_back((unsigned) frames);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
        else if (arg == "--set")
        {
            o.changes.push_back(ParseAssignment(arg, value, value, indexLimit));
        }
        else if (arg == "--at")
        {
            const size_t colon = value.find(':');
            if (colon == std::string::npos)
                BadInput("--at " + value + ": expected FRAME:I=V");
            uint64_t frame = 0;
            if (!ParseCount(value.substr(0, colon), frame))
                BadInput("--at " + value + ": FRAME must be a whole number of frames");
            // For "48000:3=0.5" the frame is 48000 and "3=0.5" goes on to be split, while messages
            // still quote the whole argument.
            Change c = ParseAssignment(arg, value, value.substr(colon + 1), indexLimit);
            c.timed = true;
            c.frame = frame;
            o.changes.push_back(c);
        }
        else if (arg == "--tail")
        {
            if (!ParseNumber(value, o.tailSeconds) || o.tailSeconds < 0.0)
                BadInput("--tail " + value + ": expected a non-negative number of seconds");
        }
        else
        {
            o.named.emplace_back(arg, value);
        }
    }
    if (o.blocks.empty())
        o.blocks.push_back(kDefaultBlock);
    return o;
}

std::vector<Change> InApplyOrder(const std::vector<Change>& changes)
{
    std::vector<Change> ordered;
    for (const Change& c : changes)
        if (!c.timed)
            ordered.push_back(c);
    std::vector<Change> timed;
    for (const Change& c : changes)
        if (c.timed)
            timed.push_back(c);
    // The sort must be stable: of two changes to one parameter at the same frame, the later one on
    // the command line has to be applied last.
    std::stable_sort(timed.begin(), timed.end(), [](const Change& a, const Change& b) { return a.frame < b.frame; });
    ordered.insert(ordered.end(), timed.begin(), timed.end());
    return ordered;
}

void RunBlocks(int64_t total, const std::vector<unsigned>& blocks, const std::vector<Change>& ordered,
               const std::function<void(const Change&)>& apply,
               const std::function<void(int64_t, unsigned)>& process)
{
    // Needs changes sorted by InApplyOrder and at least one block size. With 1000 frames, blocks
    // of 512 and a change at 600, process gets 512 frames at 0, 88 at 512 and 400 at 600. Changes
    // at or beyond total are not applied, and with a total of zero none are.
    size_t next = 0;
    size_t cycle = 0;
    auto applyDue = [&](int64_t pos) {
        while (next < ordered.size() && (int64_t) ordered[next].frame <= pos)
            apply(ordered[next++]);
    };
    for (int64_t pos = 0; pos < total;)
    {
        // The block size is taken once per host block, outside the inner loop, which is why splits
        // do not advance the cycle. The last block is cut to what remains.
        const int64_t blockEnd = std::min<int64_t>(total, pos + blocks[cycle++ % blocks.size()]);
        while (pos < blockEnd)
        {
            // Must come before the split is computed: it consumes everything due up to pos, so the
            // next change lies beyond pos and each piece holds at least one frame. Untimed changes
            // have frame 0 and so are applied before the first piece.
            applyDue(pos);
            int64_t end = blockEnd;
            if (next < ordered.size() && (int64_t) ordered[next].frame < end)
                end = (int64_t) ordered[next].frame;
            process(pos, (unsigned) (end - pos));
            pos = end;
        }
    }
}

juce::File ResolvePath(const std::string& path)
{
    // An absolute path is taken as it is; a relative one starts at the working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
}

Input OpenInput(const std::string& path)
{
    const juce::File file = ResolvePath(path);
    if (!file.existsAsFile())
        BadInput(path + ": no such file");
    const std::string problem = CheckChunks(file);
    if (!problem.empty())
        BadInput(path + ": " + problem);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::FileInputStream> stream = file.createInputStream();
    if (stream == nullptr)
        BadInput(path + ": cannot be read");
    Input in;
    // The false tells JUCE not to delete the stream when it cannot make a reader, so the
    // unique_ptr stays the owner until success is known. Releasing it before the null check would
    // leak it on failure.
    in.reader.reset(wav.createReaderFor(stream.get(), false));
    if (in.reader == nullptr)
        BadInput(path + ": not a WAV file JUCE can read");
    stream.release();  // the reader owns it now
    in.channels = (int) in.reader->numChannels;
    if (in.channels < 1 || in.channels > 2)
        BadInput(path + ": " + std::to_string(in.channels) + " channels; mono or stereo expected");
    in.rate = in.reader->sampleRate;
    in.frames = std::max<int64_t>(0, in.reader->lengthInSamples);
    return in;
}

void CheckOutput(const std::string& inPath, const std::string& outPath)
{
    const juce::File in = ResolvePath(inPath);
    const juce::File out = ResolvePath(outPath);
    // The path comparison also works when neither file exists, where the check on disk answers
    // false.
    if (in == out || SameFileOnDisk(in, out))
        BadInput(outPath + ": OUT must not be the input file");
    if (out.isDirectory())
        BadInput(outPath + ": OUT is a directory");
    if (!out.getParentDirectory().isDirectory())
        BadInput(outPath + ": the folder does not exist");
}

int64_t OutputFrames(int64_t inputFrames, double tailSeconds, double rate)
{
    // A partial frame is dropped: 1.5 s at 11025 Hz is 16537.5 and becomes 16537.
    const double tailFrames = std::trunc(tailSeconds * rate);
    // The tail is compared as a double, since casting a huge value to int64_t first would be
    // undefined. Testing the input length first keeps the subtraction from going negative.
    if (inputFrames > kMaxOutputFrames || tailFrames > (double) (kMaxOutputFrames - inputFrames))
        BadInput("--tail: output would be longer than " + std::to_string(kMaxOutputFrames) + " frames");
    return inputFrames + (int64_t) tailFrames;
}

// ---------------------------------------------------------------- the writer

namespace
{
// 58 bytes in all. The offsets Finish seeks to depend on this layout, so a change to the header in
// the constructor must be carried over to both places.
constexpr uint32_t kHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;  // RIFF, fmt (18), fact, data header
}

FloatWavWriter::FloatWavWriter(const juce::File& out, double sampleRate, int channels)
    : target(out), numChannels(channels), rate((uint32_t) sampleRate)
{
    // TemporaryFile picks a name beside the target, so the final replacement stays within one
    // folder. An open failure is not thrown; it shows only in OpenedOk.
    temp = std::make_unique<juce::TemporaryFile>(target);
    stream = std::make_unique<juce::FileOutputStream>(temp->getFile());
    if (!stream->openedOk())
    {
        stream.reset();
        return;
    }
    // One frame across all channels at 4 bytes per sample: 8 for stereo, which makes 384000 bytes
    // per second at 48 kHz.
    const uint32_t blockAlign = (uint32_t) numChannels * 4;
    stream->write("RIFF", 4);
    Put32(*stream, 0);  // filled in by Finish
    stream->write("WAVEfmt ", 8);
    Put32(*stream, 18);
    Put16(*stream, 3);  // IEEE float
    Put16(*stream, (uint32_t) numChannels);
    Put32(*stream, rate);
    Put32(*stream, rate * blockAlign);
    Put16(*stream, blockAlign);
    Put16(*stream, 32);
    Put16(*stream, 0);  // no further format bytes
    stream->write("fact", 4);
    Put32(*stream, 4);
    Put32(*stream, 0);  // frames, filled in by Finish
    stream->write("data", 4);
    Put32(*stream, 0);  // filled in by Finish
    ok = stream->getStatus().wasOk();
}

FloatWavWriter::~FloatWavWriter()
{
    // Closed before the temporary file goes, because Windows does not delete a file that is still
    // open.
    stream.reset();
    temp.reset();  // deletes the temporary file when Finish did not move it
}

bool FloatWavWriter::Write(const float* const* channels, int n)
{
    // A failed write clears ok, so every later Write and Finish is refused as well and a file with
    // a hole in it cannot replace the target.
    if (!OpenedOk())
        return false;
    interleaved.resize((size_t) n * (size_t) numChannels);
    // Reorders to frame by frame: in stereo, sample 3 of channel 1 lands at index 7.
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < numChannels; ++c)
            interleaved[(size_t) i * (size_t) numChannels + (size_t) c] = channels[c][i];
    // Little-endian floats on every platform the tools build for.
    ok = stream->write(interleaved.data(), interleaved.size() * sizeof(float));
    frames += n;
    return ok;
}

bool FloatWavWriter::Finish()
{
    if (!OpenedOk())
        return false;
    const uint64_t dataBytes = (uint64_t) frames * (uint64_t) numChannels * 4;
    // Computed in 64 bits so that a size beyond the 32-bit header fields is noticed here instead
    // of wrapping. The target then stays as it was and the destructor removes the temporary file.
    if (dataBytes + kHeaderBytes > 0xffffffffull)
        return false;
    // The RIFF size leaves out its own first 8 bytes. For 1000 stereo frames the three fields
    // receive 8050 at offset 4, 1000 at 46 and 8000 at 54.
    ok = stream->setPosition(4) && stream->writeInt((int) (uint32_t) (kHeaderBytes - 8 + dataBytes)) &&
         stream->setPosition(12 + 8 + 18 + 8) && stream->writeInt((int) (uint32_t) frames) &&
         stream->setPosition(kHeaderBytes - 4) && stream->writeInt((int) (uint32_t) dataBytes);
    // Buffered bytes may fail only now, on a full disk for instance, so the status is read after
    // the flush.
    stream->flush();
    ok = ok && stream->getStatus().wasOk();
    // The file must be closed before it can be moved over the target. With the stream gone
    // OpenedOk is false, so a second Finish or a late Write does nothing.
    stream.reset();
    return ok && temp->overwriteTargetFileWithTemporary();
}
}  // namespace cli
