// The built VST3 bundle as a host sees it, through caldrine-host: parameters,
// defaults, the state stream, bypass, block sizes, silence, extreme settings and
// bad input.
//
// CALDRINE_HOST and CALDRINE_BUNDLE in the environment replace the host binary and
// the bundle this test was built with (another build of the same product).
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "CdTail.h"
#include "FactoryPresets.h"
#include "ProcessorRig.h"

#ifndef CALDRINE_HOST_BIN
// Used when the build passes no path; RunTool's callers let the environment variable override it.
#define CALDRINE_HOST_BIN ""
#endif
#ifndef CALDRINE_BUNDLE
#define CALDRINE_BUNDLE ""
#endif
#ifndef CALDRINE_RENDER_BIN
// Tests check for an empty path before they use the render tool, and leave its part out if there
// is none.
#define CALDRINE_RENDER_BIN ""
#endif

namespace
{
// A variable that is set but empty counts as unset, so the fallback is used for both.
std::string FromEnv(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != 0 ? v : fallback;
}

// Wraps s for the POSIX shell. Inside single quotes every character is literal except the quote
// itself, so a quote closes the string, adds an escaped one and opens it again: a'b becomes
// 'a'\''b'.
std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What one run of a tool left behind. Both output streams are held as text, so a later run that
// reuses the files cannot change them.
struct Result
{
    // Stays -1 if the command did not end by a normal exit, a value that no exit status can equal.
    int status = -1;
    std::string out, err;
};

// Under this process's private home, so test processes that run at once never share files.
juce::File Scratch() { return juce::File("~").getChildFile("host-test-files"); }

// Runs a program through the shell and waits for it to finish. Each call overwrites the same two
// output files, so they are read before returning and calls must not overlap within a process.
Result RunTool(const std::string& binary, const std::vector<std::string>& args)
{
    const juce::File out = Scratch().getChildFile("stdout.txt");
    const juce::File err = Scratch().getChildFile("stderr.txt");
    std::string cmd = Quote(binary);
    for (const auto& a : args)
        cmd += " " + Quote(a);
    // The redirections stay outside the quotes, because the shell has to interpret them; only the
    // file names are quoted.
    cmd += " >" + Quote(out.getFullPathName().toStdString()) + " 2>" + Quote(err.getFullPathName().toStdString());
    const int raw = std::system(cmd.c_str());
    Result r;
    // std::system returns a wait status and not the exit code, so it has to be unpacked before a
    // test can compare it with 0 or 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = out.loadFileAsString().toStdString();
    r.err = err.loadFileAsString().toStdString();
    return r;
}

std::string Bundle() { return FromEnv("CALDRINE_BUNDLE", CALDRINE_BUNDLE); }

// Adds the bundle right after the subcommand: { "info" } becomes info --plugin and the bundle's
// path. args must therefore hold at least the subcommand, and it is taken by value so the caller's
// list stays as it was.
Result Host(std::vector<std::string> args)
{
    args.insert(args.begin() + 1, { "--plugin", Bundle() });
    return RunTool(FromEnv("CALDRINE_HOST", CALDRINE_HOST_BIN), args);
}

std::string Path(const std::string& name) { return Scratch().getChildFile(name).getFullPathName().toStdString(); }

// Writes b as a 32-bit file, which JUCE stores as float, so samples read back bit for bit. The
// assertions only leave this helper: a failure is recorded, but the calling test goes on.
void WriteWav(const std::string& path, const juce::AudioBuffer<float>& b, double rate)
{
    juce::File f(path);
    // JUCE opens an existing file for appending, so an older file of this name has to go first.
    f.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes ownership of the stream and deletes it, hence the release.
    auto* stream = f.createOutputStream().release();
    // The file is complete only when w is destroyed at the end of the function, which is when the
    // header gets its final sizes.
    std::unique_ptr<juce::AudioFormatWriter> w(wav.createWriterFor(stream, rate, (unsigned) b.getNumChannels(), 32, {}, 0));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->writeFromAudioSampleBuffer(b, 0, b.getNumSamples()));
}

// Returns an empty buffer if the file is missing or unreadable and then leaves rate alone.
// Compared with a real render, such a buffer fails in SameSamples with "sizes differ".
juce::AudioBuffer<float> ReadWav(const std::string& path, double* rate = nullptr)
{
    juce::WavAudioFormat wav;
    // The last argument makes JUCE delete the stream if it cannot create a reader for it.
    std::unique_ptr<juce::AudioFormatReader> r(wav.createReaderFor(juce::File(path).createInputStream().release(), true));
    juce::AudioBuffer<float> b;
    if (r == nullptr)
        return b;
    b.setSize((int) r->numChannels, (int) r->lengthInSamples);
    r->read(&b, 0, (int) r->lengthInSamples, 0, true, true);
    if (rate != nullptr)
        *rate = r->sampleRate;
    return b;
}

// A missing file gives an empty vector, so callers check the size before they index into it.
std::vector<unsigned char> ReadBytes(const std::string& path)
{
    juce::MemoryBlock data;
    juce::File(path).loadFileAsData(data);
    const auto* p = static_cast<const unsigned char*>(data.getData());
    return std::vector<unsigned char>(p, p + data.getSize());
}

// Reads the 27 parameter values, 27 x 4 = 108 bytes, from the front of a saved state. Whatever
// follows is ignored, so it works with and without the trailer; if there are fewer bytes, the
// remaining values stay 0.
std::vector<float> ChunkFloats(const std::vector<unsigned char>& bytes)
{
    std::vector<float> v(27);
    std::memcpy(v.data(), bytes.data(), std::min<size_t>(bytes.size(), 108));
    return v;
}

// One table line, keyed by column title so that the tests do not depend on the order of the
// columns.
struct Row
{
    std::map<std::string, std::string> fields;
};

// The "info" table: header fields and rows in host order.
std::vector<Row> InfoRows(const std::string& out, std::map<std::string, std::string>* header = nullptr)
{
    std::vector<Row> rows;
    juce::StringArray lines = juce::StringArray::fromLines(juce::String(out));
    juce::StringArray columns;
    for (const auto& line : lines)
    {
        // Header lines read "# name: value". From "# latency: 0" the key is latency and the value
        // is 0.
        if (line.startsWith("# "))
        {
            if (header != nullptr)
                (*header)[line.substring(2).upToFirstOccurrenceOf(":", false, false).toStdString()] =
                    line.fromFirstOccurrenceOf(": ", false, false).toStdString();
            continue;
        }
        if (line.isEmpty())
            continue;
        juce::StringArray cells = juce::StringArray::fromTokens(line, "\t", "");
        // The first line that is neither a header nor empty supplies the column titles and makes
        // no row.
        if (columns.isEmpty())
        {
            columns = cells;
            continue;
        }
        Row r;
        // Runs over the titles and not the cells: JUCE returns an empty string for an index past
        // the end, so a short line gives empty fields.
        for (int i = 0; i < columns.size(); ++i)
            r.fields[columns[i].toStdString()] = cells[i].toStdString();
        rows.push_back(r);
    }
    return rows;
}

// Compares bytes and not values, so 0 and -0 differ while two identical NaNs match. The sizes are
// compared in full even when from skips the first frames, and where receives the first difference
// found, channel 0 first.
bool SameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0,
                 std::string* where = nullptr)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
    {
        if (where != nullptr)
            *where = "sizes differ";
        return false;
    }
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = from; i < a.getNumSamples(); ++i)
            if (std::memcmp(a.getReadPointer(ch) + i, b.getReadPointer(ch) + i, sizeof(float)) != 0)
            {
                if (where != nullptr)
                    *where = "channel " + std::to_string(ch) + " frame " + std::to_string(i);
                return false;
            }
    return true;
}

// The two-channel form of an input as the plugin should pass it on. For a mono buffer min(ch, 0)
// selects channel 0 twice; for a stereo one each channel is copied to its own place.
juce::AudioBuffer<float> Stereo(const juce::AudioBuffer<float>& in)
{
    juce::AudioBuffer<float> b(2, in.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        b.copyFrom(ch, 0, in, std::min(ch, in.getNumChannels() - 1), 0, in.getNumSamples());
    return b;
}

// In the order of the indices that --set and --at take. Index 27, the bypass, has no entry here,
// so callers must treat it separately.
const char* const kNames[27] = { "Enable",        "ReflType",      "ReflSize",       "EDamp LoFreq",  "EDamp LoGain",
                                 "EDamp MidGain", "EDamp HiFreq",  "EDamp HiGain",   "Late Alg",      "Late Decay",
                                 "Late Size",     "LDamp LoFreq",  "LDamp LoScale",  "LDamp MidScale", "LDamp HiFreq",
                                 "LDamp HiScale", "Env Enable",    "Env Thresh",     "Env Attack",    "Env Hold",
                                 "Env Release",   "Dry Delay",     "Wet Delay",      "Wet Mix",       "Late Mix",
                                 "Output Gain",   "Diffusion" };

class HostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Clears what an earlier run may have left, so that no test can pass on an old output
        // file.
        Scratch().deleteRecursively();
        Scratch().createDirectory();
        // Half a second of stereo noise. Frame positions in the tests below count on these 24000
        // frames; frame 24000 itself is already refused.
        WriteWav(Path("noise.wav"), Noise(24000, 2, 5), 48000.0);
        WriteWav(Path("mono.wav"), Noise(12000, 1, 6), 48000.0);
    }
};
}  // namespace

TEST_F(HostTest, InfoHeader)
{
    const Result r = Host({ "info" });
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> header;
    InfoRows(r.out, &header);
    EXPECT_EQ(header["name"], "Caldrine 6");
    EXPECT_EQ(header["vendor"], "Zentravo");
    EXPECT_EQ(header["category"], "Fx|Reverb");
    EXPECT_EQ(header["version"], "6.15");
    EXPECT_EQ(header["latency"], "0");
    // The default settings' ring to -90 dB, as the processor computes it; a
    // VST3 host receives it in whole frames (the instance runs at 48 kHz).
    const double tail = ComputeTailSeconds(Cd6FactoryPresets[0].values);
    // One frame is about 0.00002 s, and the next check only asks for agreement within that. This
    // bound keeps two tails near zero from passing by agreeing with each other.
    EXPECT_GT(tail, 2.5);
    EXPECT_NEAR(std::strtod(header["tail"].c_str(), nullptr), tail, 1.0 / 48000.0) << header["tail"];
    EXPECT_EQ(header["layouts"], "mono>stereo stereo>stereo");
}

// 27 listed parameters and the bypass: ids, names, steps, flags and defaults as
// the host reads them from the bundle.
TEST_F(HostTest, ParametersAsTheHostSeesThem)
{
    const Result r = Host({ "info" });
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Row> rows = InfoRows(r.out);
    ASSERT_EQ(rows.size(), 28u) << r.out;
    auto processor = MakeProcessor();  // the shared code the bundle runs
    for (int i = 0; i < 28; ++i)
    {
        // A copy, because operator[] on a map can insert and so cannot be used on the const rows.
        auto f = rows[(size_t) i].fields;
        const bool bypass = i == 27;
        // The bypass comes last in the table but carries position -1, from which its id is derived
        // as well.
        const int position = bypass ? -1 : i;
        SCOPED_TRACE(f["name"]);
        EXPECT_EQ(f["index"], std::to_string(position));
        // The id is JUCE's string hash of the decimal position with the top bit cleared, so it
        // fits in 31 bits. "0" gives 48, "10" gives 49 x 31 + 48 = 1567, and "-1" gives 45 x 31 +
        // 49 = 1444. Sessions refer to parameters by id, so moving a parameter would break them.
        const uint32_t id = (uint32_t) juce::String(position).hashCode() & 0x7fffffffu;
        EXPECT_EQ(f["id"], std::to_string(id));
        EXPECT_EQ(f["name"], bypass ? "Bypass" : kNames[i]);
        EXPECT_EQ(f["bypass"], bypass ? "1" : "0");
        // "Enable" is the one parameter hidden from automation; the bypass, which drives the same
        // switch, can be automated.
        EXPECT_EQ(f["automatable"], i == 0 ? "0" : "1");
        // A step count is the number of choices less one: 1 for the switches and the two late
        // algorithms, 12 for the 13 reflection patterns and 0 for a continuous value.
        const int steps = bypass || i == 0 || i == 8 || i == 16 ? 1 : (i == 1 ? 12 : 0);
        EXPECT_EQ(f["steps"], std::to_string(steps));
        // Defaults: factory preset 0, normalised by the records.
        const float expected = bypass ? 0.0f
                                      : processor->getFxUIParam(i)->ValueToNormalized(Cd6FactoryPresets[0].values[i]);
        // Compared exactly, so the tool has to print enough digits for the float to be read back
        // unchanged.
        EXPECT_EQ(std::strtof(f["default"].c_str(), nullptr), expected);
    }
    EXPECT_EQ(rows[8].fields.at("text"), "Hall");
    EXPECT_EQ(rows[27].fields.at("text"), "Off");
}

// The stream a host stores: the 108-byte chunk and JUCE's 31-byte trailer.
TEST_F(HostTest, StateStreamIsTheChunkAndJucesTrailer)
{
    const Result r = Host({ "state", "--out", Path("default.state") });
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<unsigned char> bytes = ReadBytes(Path("default.state"));
    // 108 bytes of values, 16 zero bytes and the 15 characters of the marker make 139.
    ASSERT_EQ(bytes.size(), 139u);
    auto processor = MakeProcessor();
    juce::MemoryBlock chunk;
    // Asked directly, the processor returns the bare chunk; only the stream from the bundle has
    // the trailer after it.
    processor->getStateInformation(chunk);
    ASSERT_EQ(chunk.getSize(), 108u);
    EXPECT_EQ(std::memcmp(bytes.data(), chunk.getData(), 108), 0);
    const unsigned char zeros[16] = {};
    EXPECT_EQ(std::memcmp(bytes.data() + 108, zeros, 16), 0);
    EXPECT_EQ(std::string(bytes.begin() + 124, bytes.end()), "JUCEPrivateData");
}

// A raw chunk without the trailer loads, and what was loaded saves back byte
// for byte; so does a state saved after automation.
TEST_F(HostTest, StateRestoresByteForByte)
{
    // A fixed seed, so a failure can be repeated with the same values.
    juce::Random rng(21);
    std::vector<float> values(27);
    // Gives 0, 0.25, 0.5, 0.75 or 1, all of which a float holds exactly.
    for (float& v : values)
        v = (float) rng.nextInt(5) / 4.0f;  // exact in normalised form
    // Step 5 of 12, the pattern whose text is checked as "Room1" after the load.
    values[1] = 5.0f / 12.0f;  // the stepped ones on their steps
    // The two-way parameters can hold only 0 or 1, so a value between them would not come back as
    // it was written.
    for (int onOff : { 0, 8, 16 })
        values[(size_t) onOff] = values[(size_t) onOff] < 0.5f ? 0.0f : 1.0f;
    {
        juce::File raw(Path("raw.state"));
        raw.replaceWithData(values.data(), 108);
    }
    Result r = Host({ "state", "--in", Path("raw.state"), "--out", Path("raw-saved.state") });
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<unsigned char> saved = ReadBytes(Path("raw-saved.state"));
    ASSERT_EQ(saved.size(), 139u);
    EXPECT_EQ(InfoRows(r.out)[1].fields.at("text"), "Room1") << "info after the load shows the loaded values";
    // A value may move by one float step through the record's taper; once
    // through, it stays.
    const std::vector<float> loaded = ChunkFloats(saved);
    // nextafter moves one float step from the written value towards the loaded one. It equals the
    // loaded value only if the two are neighbours, so a drift of two steps fails.
    for (int i = 0; i < 27; ++i)
        EXPECT_TRUE(loaded[(size_t) i] == values[(size_t) i] ||
                    std::nextafter(values[(size_t) i], loaded[(size_t) i]) == loaded[(size_t) i])
            << kNames[i] << ": " << values[(size_t) i] << " -> " << loaded[(size_t) i];
    // The second pass starts from the values that have already been through the taper, so from
    // here on the files have to match in every byte, trailer included.
    r = Host({ "state", "--in", Path("raw-saved.state"), "--out", Path("raw-again.state") });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(Path("raw-saved.state")), ReadBytes(Path("raw-again.state")));

    // Arbitrary values reached through automation.
    std::vector<std::string> args = { "render", Path("noise.wav"), Path("auto.wav") };
    // Starts at 1 to leave "Enable" alone, so the effect keeps running. The changes fall on frames
    // 100 to 2600, one parameter at a time and well inside the input.
    for (int i = 1; i < 27; ++i)
    {
        args.push_back("--at");
        args.push_back(std::to_string(100 * i) + ":" + std::to_string(i) + "=" +
                       std::to_string(rng.nextFloat() * 3.0f));
    }
    args.push_back("--state-out");
    args.push_back(Path("auto.state"));
    r = Host(args);
    ASSERT_EQ(r.status, 0) << r.err;
    r = Host({ "state", "--in", Path("auto.state"), "--out", Path("auto-again.state") });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(Path("auto.state")), ReadBytes(Path("auto-again.state")));
}

TEST_F(HostTest, AutomationShowsUpInTheSavedState)
{
    // The form is frame:index=value, with the value as the parameter displays it: 25 means 25
    // percent and is saved as 0.25. A choice can be given by name.
    const Result r = Host({ "render", Path("noise.wav"), Path("wet.wav"), "--at", "1000:23=25", "--at", "2000:8=Plate",
                            "--state-out", Path("wet.state") });
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<float> v = ChunkFloats(ReadBytes(Path("wet.state")));
    EXPECT_EQ(v[23], 0.25f);  // "Wet Mix" 25 %
    EXPECT_EQ(v[8], 1.0f);    // "Late Alg" Plate
}

// Bypass on: the output is the input, from the start when set before the first
// block, and once the 4 ms switch ramp is over when set during play.
TEST_F(HostTest, BypassPassesTheInputThrough)
{
    const juce::AudioBuffer<float> in = ReadWav(Path("noise.wav"));
    // Index 27 is the bypass. Set before the first block it needs no ramp, so the comparison
    // starts at frame 0.
    Result r = Host({ "render", Path("noise.wav"), Path("bypass.wav"), "--set", "27=On" });
    ASSERT_EQ(r.status, 0) << r.err;
    std::string where;
    EXPECT_TRUE(SameSamples(ReadWav(Path("bypass.wav")), in, 0, &where)) << where;

    r = Host({ "render", Path("noise.wav"), Path("bypass-late.wav"), "--at", "4800:27=On" });
    ASSERT_EQ(r.status, 0) << r.err;
    const juce::AudioBuffer<float> late = ReadWav(Path("bypass-late.wav"));
    // 4800 + 192 = 4992 is the first frame after the ramp; from there on the output must equal the
    // input bit for bit.
    const int rampEnd = 4800 + 192;  // trunc(48000 x 0.004)
    EXPECT_TRUE(SameSamples(late, in, rampEnd, &where)) << where;
    // The same comparison from the frame of the switch has to fail. Without it, a switch that
    // jumps straight to the input would pass as well.
    EXPECT_FALSE(SameSamples(late, in, 4800)) << "the switch should ramp";

    // The output is stereo even for a mono input, so bypass must put the one channel on both
    // sides.
    r = Host({ "render", Path("mono.wav"), Path("bypass-mono.wav"), "--set", "27=On" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(SameSamples(ReadWav(Path("bypass-mono.wav")), Stereo(ReadWav(Path("mono.wav"))), 0, &where)) << where;
}

TEST_F(HostTest, BypassPersistsAcrossSaveAndRestore)
{
    Result r = Host({ "render", Path("noise.wav"), Path("b1.wav"), "--set", "27=On", "--state-out", Path("b.state") });
    ASSERT_EQ(r.status, 0) << r.err;
    // With no --out this only loads the state and prints the table.
    r = Host({ "state", "--in", Path("b.state") });
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Row> rows = InfoRows(r.out);
    ASSERT_EQ(rows.size(), 28u);
    // The bypass is saved as "Enable" being off, so both rows have to change together.
    EXPECT_EQ(rows[0].fields.at("text"), "Off");
    EXPECT_EQ(rows[27].fields.at("text"), "On");
    // No --set here: the restored state alone has to bypass, from the first frame.
    r = Host({ "render", Path("noise.wav"), Path("b2.wav"), "--state-in", Path("b.state") });
    ASSERT_EQ(r.status, 0) << r.err;
    std::string where;
    EXPECT_TRUE(SameSamples(ReadWav(Path("b2.wav")), ReadWav(Path("noise.wav")), 0, &where)) << where;
}

// With the values set before the first block, the host's block sizes do not matter.
TEST_F(HostTest, VariableBlockSizesGiveTheSameOutput)
{
    // Half a second of tail doubles the 24000 input frames to 48000, so the comparison covers the
    // decay after the input as well.
    const std::vector<std::string> settings = { "--set", "9=4", "--set", "1=Cathedral", "--set", "23=70", "--tail", "0.5" };
    auto render = [&](const std::string& out, const std::vector<std::string>& blocks) {
        std::vector<std::string> args = { "render", Path("noise.wav"), Path(out) };
        args.insert(args.end(), settings.begin(), settings.end());
        args.insert(args.end(), blocks.begin(), blocks.end());
        return Host(args);
    };
    // Without --block the tool uses its own block size; this render is the reference for the
    // others.
    Result r = render("blocks-512.wav", {});
    ASSERT_EQ(r.status, 0) << r.err;
    const juce::AudioBuffer<float> reference = ReadWav(Path("blocks-512.wav"));
    // 7 and 4096 do not divide 48000 evenly: they leave last blocks of 1 and 2944 frames, so a
    // short final block is tested as well.
    for (const char* blocks : { "1", "7", "4096", "1,7,512,4096,33" })
    {
        r = render("blocks.wav", { "--block", blocks });
        ASSERT_EQ(r.status, 0) << r.err;
        std::string where;
        EXPECT_TRUE(SameSamples(ReadWav(Path("blocks.wav")), reference, 0, &where)) << blocks << ": " << where;
    }
}

TEST_F(HostTest, SilenceGivesExactSilence)
{
    juce::AudioBuffer<float> silence(2, 9600);
    silence.clear();
    WriteWav(Path("silence.wav"), silence, 48000.0);
    for (const char* alg : { "Hall", "Plate" })
    {
        // Index 16 turns the gate on, so its path has to stay silent too.
        const Result r = Host({ "render", Path("silence.wav"), Path("silence-out.wav"), "--set",
                                std::string("8=") + alg, "--set", "16=On", "--tail", "1" });
        ASSERT_EQ(r.status, 0) << r.err;
        const juce::AudioBuffer<float> out = ReadWav(Path("silence-out.wav"));
        // The tail of 1 s adds 48000 frames to the input. The length is checked first, because the
        // loop below would accept an empty file.
        ASSERT_EQ(out.getNumSamples(), 9600 + 48000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ(out.getSample(ch, i), 0.0f) << alg << " " << ch << " " << i;
    }
}

// Full-scale noise at extreme settings and rates: no NaN, no infinity, no subnormal.
TEST_F(HostTest, ExtremeSettingsGiveFiniteNormalOutput)
{
    for (double rate : { 44100.0, 192000.0 })
    {
        // Half a second at the rate under test, so the input lasts equally long at both rates.
        WriteWav(Path("loud.wav"), Noise((int) rate / 2, 2, 9), rate);
        for (const char* alg : { "Hall", "Plate" })
        {
            // Decay, both sizes, output gain and the damping scales sit at the top of their
            // ranges, and the mixes and diffusion at 100 percent. That gives the longest and
            // loudest feedback the parameters allow, where rounding or growth would show first.
            const Result r = Host({ "render", Path("loud.wav"), Path("loud-out.wav"), "--set", std::string("8=") + alg,
                                    "--set", "9=60", "--set", "10=1.5", "--set", "2=1.5", "--set", "25=18", "--set",
                                    "12=4", "--set", "13=4", "--set", "15=4", "--set", "23=100", "--set", "24=100",
                                    "--set", "26=100", "--set", "1=12", "--tail", "1", "--block", "64,4096,5" });
            ASSERT_EQ(r.status, 0) << r.err;
            const juce::AudioBuffer<float> out = ReadWav(Path("loud-out.wav"));
            ASSERT_GT(out.getNumSamples(), 0);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                {
                    const float s = out.getSample(ch, i);
                    ASSERT_TRUE(std::isfinite(s)) << rate << " " << alg << " " << i;
                    // min() is the smallest normal float, so anything smaller in magnitude is
                    // subnormal. Exact zero is allowed. Subnormals matter because many processors
                    // compute with them far more slowly.
                    ASSERT_FALSE(s != 0.0f && std::fabs(s) < std::numeric_limits<float>::min())
                        << "subnormal at " << rate << " " << alg << " " << i;
                }
        }
    }
}

// Bad input: one line on stderr, exit status 2, and no output file; an OUT that
// exists (a file or a directory) is left as it was. Rows marked for both tools
// run through caldrine-render too (IN OUT and the options, without "render").
TEST_F(HostTest, BadInputIsRefused)
{
    juce::AudioBuffer<float> three(3, 100);
    three.clear();
    WriteWav(Path("three.wav"), three, 48000.0);
    // One hertz above the highest rate accepted.
    WriteWav(Path("fast.wav"), Noise(100, 2, 1), 192001.0);
    juce::File(Path("text.wav")).replaceWithText("not a wave file");
    const std::string in = Path("noise.wav");
    const std::string out = Path("refused.wav");
    // Cut off: the data chunk says more than the file holds.
    {
        const std::vector<unsigned char> whole = ReadBytes(in);
        // The header is intact and still states the full length, so only a comparison with the
        // real file size can reveal the cut.
        juce::File(Path("cut.wav")).replaceWithData(whole.data(), whole.size() / 2);
    }
    // Malformed: a chunk before the data runs past the end of the file.
    {
        std::vector<unsigned char> bad = ReadBytes(in);
        // The size is stored lowest byte first. Setting its three low bytes to 255 makes it at
        // least 16777215, far more than this file of roughly 192000 sample bytes holds.
        bad[16] = 0xff;  // the format chunk's size, low byte
        bad[17] = 0xff;
        bad[18] = 0xff;
        juce::File(Path("broken.wav")).replaceWithData(bad.data(), bad.size());
    }
    juce::File(Path("other-name.wav")).deleteFile();
    // A second name for the input: comparing the path texts would not show that writing to it
    // overwrites IN.
    ASSERT_TRUE(juce::File(in).createSymbolicLink(juce::File(Path("other-name.wav")), true));
    juce::File(Path("out-dir")).deleteRecursively();
    ASSERT_TRUE(juce::File(Path("out-dir")).createDirectory());
    // Taken before any refusal, so that each case can show the input is still what it was.
    const std::vector<unsigned char> input = ReadBytes(in);

    struct Case
    {
        const char* what;
        std::vector<std::string> args;  // after "render"
        bool both;                      // caldrine-render refuses it too
        const char* outPath = nullptr;  // OUT when not the usual one
    };
    // Several rows hold text that the C library's number parsers accept, such as 0x10, inf and
    // 1e300, but the tools must not. For the long tails, 50000 s at 48 kHz is 2.4 billion frames,
    // more than a signed 32-bit count can hold, and 200000 s is 9.6 billion, more than an unsigned
    // one can. Frame 24000 is one past the last input frame, 23999.
    const Case cases[] = {
        { "unknown option", { in, out, "--loud" }, true },
        { "index past the bypass", { in, out, "--set", "28=1" }, true },
        { "negative index", { in, out, "--set", "-1=1" }, true },
        { "index that is not a number", { in, out, "--set", "x=1" }, true },
        { "hexadecimal index", { in, out, "--set", "0x3=1" }, true },
        { "setting without =", { in, out, "--set", "3" }, true },
        { "frame at the end", { in, out, "--at", "24000:3=1" }, true },
        { "frame that is not a number", { in, out, "--at", "1e3:3=1" }, true },
        { "hexadecimal frame", { in, out, "--at", "0x10:3=1" }, true },
        { "block of 0", { in, out, "--block", "512,0" }, true },
        { "hexadecimal block", { in, out, "--block", "0x10" }, true },
        { "negative tail", { in, out, "--tail", "-1" }, true },
        { "infinite tail", { in, out, "--tail", "inf" }, true },
        { "hexadecimal tail", { in, out, "--tail", "0x10" }, true },
        { "tail of 1e300 s", { in, out, "--tail", "1e300" }, true },
        { "tail of 200000 s", { in, out, "--tail", "200000" }, true },
        { "tail of 50000 s", { in, out, "--tail", "50000" }, true },
        { "missing input", { Path("none.wav"), out }, true },
        { "not a WAV file", { Path("text.wav"), out }, true },
        { "truncated WAV file", { Path("cut.wav"), out }, true },
        { "malformed WAV file", { Path("broken.wav"), out }, true },
        { "three channels", { Path("three.wav"), out }, true },
        { "rate above 192000 Hz", { Path("fast.wav"), out }, true },
        { "OUT is IN", { in, in }, true, "noise.wav" },
        { "OUT is IN by another name", { in, Path("other-name.wav") }, true, "other-name.wav" },
        { "OUT is a directory", { in, Path("out-dir") }, true, "out-dir" },
        { "OUT in a missing folder", { in, Path("no-folder/out.wav") }, true, "no-folder/out.wav" },
        { "one file only", { in }, true },
        { "missing state file", { in, out, "--state-in", Path("none.state") }, false },
    };
    const std::string render = CALDRINE_RENDER_BIN;
    for (const Case& c : cases)
        for (bool viaHost : { true, false })
        {
            // State files exist only for the host tool, so rows not marked for both run once.
            if (!viaHost && (!c.both || render.empty()))
                continue;
            const std::string what = std::string(c.what) + (viaHost ? " (caldrine-host)" : " (caldrine-render)");
            // Removed before each run, so finding the file afterwards can only mean that this run
            // created it.
            juce::File(out).deleteFile();
            std::vector<std::string> args = c.args;
            Result r;
            if (viaHost)
            {
                // The subcommand goes in front first, because Host inserts the bundle after the
                // first argument.
                args.insert(args.begin(), "render");
                r = Host(args);
            }
            else
            {
                r = RunTool(render, args);
            }
            EXPECT_EQ(r.status, 2) << what;
            EXPECT_FALSE(r.err.empty()) << what;
            // Exactly one newline: a second message, or a line without an ending, fails.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
            EXPECT_FALSE(juce::File(out).exists()) << what;
            // Matters most for the rows where OUT is IN or a link to it, which would destroy the
            // input if the tool opened OUT before checking.
            EXPECT_EQ(ReadBytes(in), input) << what << ": the input changed";
            EXPECT_TRUE(juce::File(Path("out-dir")).isDirectory()) << what;
            EXPECT_EQ(juce::File(Path("out-dir")).getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0)
                << what;
            // No temporary file left beside OUT either.
            const int leftovers = Scratch().getNumberOfChildFiles(juce::File::findFiles, "*_temp*");
            EXPECT_EQ(leftovers, 0) << what;
        }
    // An unknown subcommand, and "state" with neither --in nor --out.
    for (const std::vector<std::string>& args :
         { std::vector<std::string> { "play" }, std::vector<std::string> { "state" } })
    {
        const Result r = Host(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args[0] << ": " << r.err;
    }
    // Calls the tool directly, since Host would insert the real bundle.
    const Result r = RunTool(FromEnv("CALDRINE_HOST", CALDRINE_HOST_BIN), { "info", "--plugin", Path("none.vst3") });
    EXPECT_EQ(r.status, 2);
}

// Settings at one frame apply in command-line order, the bypass included: the
// last word on "Enable" and the bypass switch wins.
TEST_F(HostTest, SettingsApplyInCommandLineOrder)
{
    const std::string in = Path("noise.wav");
    struct Row
    {
        std::vector<std::string> settings;
        bool bypassed;
    };
    // Both indices act on one switch: bypass on turns "Enable" off, and bypass off turns it on. In
    // the last row "Enable" is switched off first and the bypass then switched off, which leaves
    // the effect on.
    const Row rows[] = {
        { { "--set", "27=On", "--set", "0=On" }, false },
        { { "--set", "0=On", "--set", "27=On" }, true },
        { { "--at", "100:27=On", "--at", "100:0=On" }, false },
        { { "--set", "0=Off", "--set", "27=Off" }, false },
    };
    for (const Row& row : rows)
    {
        std::vector<std::string> args = { "render", in, Path("order.wav") };
        args.insert(args.end(), row.settings.begin(), row.settings.end());
        // The state is saved after the render, so settings made at frame 100 are in it too.
        args.insert(args.end(), { "--state-out", Path("order.state") });
        const Result r = Host(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Value 0 of the chunk is "Enable", which is 0 while bypassed.
        EXPECT_EQ(ChunkFloats(ReadBytes(Path("order.state")))[0], row.bypassed ? 0.0f : 1.0f)
            << ::testing::PrintToString(row.settings);
    }
}

// The float WAV both tools write carries what a non-PCM WAV carries: a format
// chunk with its extension size and a fact chunk with the frame count.
TEST_F(HostTest, OutputIsAFloatWavWithFormatExtensionAndFactChunk)
{
    std::vector<std::string> tools = { "host" };
    if (std::string(CALDRINE_RENDER_BIN).size() > 0)
        tools.push_back("render");
    for (const std::string& tool : tools)
    {
        const std::string out = Path("header-" + tool + ".wav");
        const Result r = tool == "host" ? Host({ "render", Path("mono.wav"), out, "--tail", "0.01" })
                                        : RunTool(CALDRINE_RENDER_BIN, { Path("mono.wav"), out, "--tail", "0.01" });
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<unsigned char> b = ReadBytes(out);
        // The headers take 58 bytes: 12 for RIFF and WAVE, 8 + 18 for the format chunk, 8 + 4 for
        // fact and 8 for the start of the data chunk. The offsets below follow from these sizes,
        // and this check keeps the reads inside the file.
        ASSERT_GE(b.size(), 58u);
        // Puts the bytes together lowest first, as WAV stores them, so the result does not depend
        // on the byte order of the machine.
        auto u32 = [&](size_t at) { return (uint32_t) b[at] | (uint32_t) b[at + 1] << 8 | (uint32_t) b[at + 2] << 16 | (uint32_t) b[at + 3] << 24; };
        auto u16 = [&](size_t at) { return (uint32_t) b[at] | (uint32_t) b[at + 1] << 8; };
        // 0.01 s of tail at 48 kHz adds 480 frames, 12480 in all.
        const uint32_t frames = 12000 + 480;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << tool;
        // The RIFF size leaves out its own 8-byte chunk header.
        EXPECT_EQ(u32(4), b.size() - 8) << tool;
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ") << tool;
        // The 16 bytes of the basic format and 2 for the extension size, which is 0 below.
        EXPECT_EQ(u32(16), 18u) << tool;
        EXPECT_EQ(u16(20), 3u) << tool << ": IEEE float";
        // The input is mono, the output stereo.
        EXPECT_EQ(u16(22), 2u) << tool;
        EXPECT_EQ(u32(24), 48000u) << tool;
        EXPECT_EQ(u16(34), 32u) << tool;
        EXPECT_EQ(u16(36), 0u) << tool << ": extension size";
        EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "fact") << tool;
        EXPECT_EQ(u32(42), 4u) << tool;
        EXPECT_EQ(u32(46), frames) << tool;
        EXPECT_EQ(std::string(b.begin() + 50, b.begin() + 54), "data") << tool;
        // Two channels of 4 bytes each make 8 bytes a frame: 12480 x 8 = 99840.
        EXPECT_EQ(u32(54), frames * 8) << tool;
        EXPECT_EQ(ReadWav(out).getNumSamples(), (int) frames) << tool;
    }
}

// Through the bundle and straight through the wrapper, the same values give the
// same bits (values chosen exact in normalised form).
TEST_F(HostTest, SameAsTheRenderTool)
{
    const std::string render = CALDRINE_RENDER_BIN;
    if (render.empty())
        GTEST_SKIP() << "no render tool in this build";
    // The bundle takes mixes in percent and the render tool takes the record's own values, so 100
    // here stands beside 1 below, and 50 beside 0.5. The others are also exact once normalised:
    // pattern 6 of 12 is 0.5, and a gain of 9 dB in the range from -18 to 18 is 27 / 36 = 0.75. A
    // value that is not exact could come back one float step away and change the samples.
    const Result viaHost = Host({ "render", Path("noise.wav"), Path("host.wav"), "--set", "8=1", "--set", "23=100",
                                  "--set", "24=50", "--set", "1=6", "--at", "6000:25=9", "--tail", "0.25" });
    ASSERT_EQ(viaHost.status, 0) << viaHost.err;
    const Result direct = RunTool(render, { Path("noise.wav"), Path("direct.wav"), "--set", "8=1", "--set", "23=1",
                                            "--set", "24=0.5", "--set", "1=6", "--at", "6000:25=9", "--tail", "0.25" });
    ASSERT_EQ(direct.status, 0) << direct.err;
    std::string where;
    EXPECT_TRUE(SameSamples(ReadWav(Path("host.wav")), ReadWav(Path("direct.wav")), 0, &where)) << where;
}
