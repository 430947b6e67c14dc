// The editor's background: everything that does not move. The widgets paint no
// background of their own, so the panel carries the windows behind every field
// and display, the unlit meter troughs and their scales, the legends and the
// section headings.
#include "ArtGen.h"
#include "ArtLayout.h"
#include "ArtStyle.h"

#include <limits>
#include <vector>

namespace artgen
{
namespace
{
using juce::Rectangle;

// Writes the panel's texts and, when asked to, notes each one with the rectangle
// of its pixels, so that a check can see that none covers another. The colour
// of a plain text is the one set on g.
class Labels
{
public:
    explicit Labels(std::vector<PanelLabel>* notedLabels) : noted(notedLabels) {}

    void plain(juce::Graphics& g, const PixelFont& font, const juce::String& text, int x, int y, int tracking = 1)
    {
        font.drawText(g, text, x, y, tracking);
        note(text, font.textPath(text, (float) x, (float) y, tracking).getBounds());
    }
    void plainCentred(juce::Graphics& g, const PixelFont& font, const juce::String& text, int centreX, int y)
    {
        plain(g, font, text, centreX - font.textWidth(text) / 2, y);
    }
    void plainRight(juce::Graphics& g, const PixelFont& font, const juce::String& text, int rightX, int y)
    {
        plain(g, font, text, rightX - font.textWidth(text), y);
    }
    void engraved(juce::Graphics& g, const PixelFont& font, const juce::String& text, int x, int y, juce::Colour colour,
                  int tracking = 1)
    {
        drawEngraved(g, font, text, x, y, colour, tracking);
        const auto ink = font.textPath(text, (float) x, (float) y, tracking).getBounds();
        note(text, ink.withHeight(ink.getHeight() + 1.0f));  // the shadow lies one row lower
    }
    void engravedCentred(juce::Graphics& g, const PixelFont& font, const juce::String& text, int centreX, int y,
                         juce::Colour colour, int tracking = 1)
    {
        engraved(g, font, text, centreX - font.textWidth(text, tracking) / 2, y, colour, tracking);
    }
    // A text drawn some other way (a turned path, the magnified product name):
    // the rectangle it covers.
    void note(const juce::String& text, Rectangle<float> area)
    {
        if (noted != nullptr && !area.isEmpty())
            noted->push_back({ text, area.getSmallestIntegerContainer() });
    }

private:
    std::vector<PanelLabel>* noted;
};

// The slate of the editor's windows, lit a little from above.
const juce::Colour kPanelTop = palette::slate.brighter(0.14f);
const juce::Colour kPanelBottom = palette::slate.darker(0.22f);

juce::Colour panelColourAt(int y)
{
    return kPanelTop.interpolatedWith(kPanelBottom, (float) y / (float) place::editor.getHeight());
}

// A faint grain over the panel, from a fixed-seed generator so every run draws
// the same pixels.
void drawGrain(juce::Image& image, Rectangle<int> area)
{
    juce::uint32 state = 0x2545f491u;
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int delta = (int) (state >> 29) - 4;  // -4 to 3
            if (delta == 0 || delta == -1)
                continue;
            auto* p = data.getPixelPointer(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = (juce::uint8) juce::jlimit(0, 255, (int) p[c] + (delta > 0 ? 1 : -1));
        }
}

// Raised plates grouping the controls; the headings sit on their top edges.
const Rectangle<int> kDisplaysPlate { 8, 36, 436, 277 };
const Rectangle<int> kEnvelopePlate { 450, 36, 122, 277 };
const Rectangle<int> kOutputPlate { 578, 36, 84, 468 };
const Rectangle<int> kEarlyPlate { 8, 318, 564, 86 };
const Rectangle<int> kLatePlate { 8, 410, 564, 94 };

// A heading in the display blue on a plate's top edge, the edge cut away behind it.
void drawHeading(juce::Graphics& g, Labels& labels, const juce::String& text, int centreX, int edgeY)
{
    const auto& font = PixelFont::regular();
    const int width = font.textWidth(text, 2);
    const int x = centreX - width / 2;
    const int y = edgeY - 3;
    g.setColour(panelColourAt(edgeY));
    g.fillRect(x - 5, edgeY - 1, width + 10, 4);
    g.setColour(palette::heading.withAlpha(0.35f));
    g.fillRect(x - 4, edgeY, 2, 1);
    g.fillRect(x + width + 2, edgeY, 2, 1);
    labels.engraved(g, font, text, x, y, palette::heading, 2);
}

// A legend over a knob: the name's first word in small capitals above the rest
// of it, both centred on the knob; a name of one word is one line.
constexpr int kLegendNameAbove = 9;    // rows from the name's top to the knob's
constexpr int kLegendPrefixAbove = 7;  // rows from the first word's top to the name's

// The top row of a two-line legend over a knob whose top is knobTop.
int legendTop(int knobTop) { return knobTop - kLegendNameAbove - kLegendPrefixAbove; }

void drawLegend(juce::Graphics& g, Labels& labels, const juce::String& name, int centreX, int knobTop)
{
    const int nameTop = knobTop - kLegendNameAbove;
    const int space = name.indexOfChar(' ');
    if (space < 0)
    {
        labels.engravedCentred(g, PixelFont::regular(), name, centreX, nameTop, palette::legend);
        return;
    }
    labels.engravedCentred(g, PixelFont::tiny(), name.substring(0, space).toUpperCase(), centreX, legendTop(knobTop),
                           palette::legendDim);
    labels.engravedCentred(g, PixelFont::regular(), name.substring(space + 1), centreX, nameTop, palette::legend);
}

void drawMenuBar(juce::Graphics& g, Labels& labels)
{
    const auto bar = place::menuBar;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff252e33), 0.0f, 0.0f, juce::Colour(0xff161c1f), 0.0f,
                                           (float) bar.getBottom(), false));
    g.fillRect(bar);
    g.setColour(juce::Colours::white.withAlpha(0.06f));
    g.fillRect(bar.getX(), 0, bar.getWidth(), 1);
    g.setColour(juce::Colours::black);
    g.fillRect(bar.getX(), bar.getBottom() - 1, bar.getWidth(), 1);
    g.setColour(juce::Colours::white.withAlpha(0.07f));
    g.fillRect(bar.getX(), bar.getBottom(), bar.getWidth(), 1);

    // The preset name's window between the previous and next buttons.
    drawWindow(g, { 189, 7, 171, 16 });

    // The product name at the free end of the bar.
    const float scale = 2.0f;
    const int gap = 6;
    const int nameX = bar.getRight() - 14 - productNameWidth(scale, gap);
    const float nameY = 8.0f;
    drawProductName(g, (float) nameX, nameY, scale, gap, { 0.0f, 1.0f });
    labels.note("CALDRINE 6", { (float) nameX, nameY, (float) productNameWidth(scale, gap),
                                scale * (float) PixelFont::regular().capHeight() + 1.0f });
    labels.engravedCentred(g, PixelFont::tiny(), "ZENTRAVO", (kMenuBarEnd + nameX) / 2, 13, palette::legendDim, 2);
}

// A meter trough: the bar's segments unlit, so the lit image lands on matching rows.
void drawTrough(juce::Graphics& g, Rectangle<int> bar)
{
    drawWindow(g, bar, juce::Colour(0xff0a0f12));
    for (int y = bar.getY(); y < bar.getBottom(); ++y)
    {
        const int fromBottom = bar.getBottom() - 1 - y;
        g.setColour(fromBottom % 3 == 2 ? juce::Colour(0xff0b1013) : juce::Colour(0xff182024));
        g.fillRect(bar.getX() + 1, y, bar.getWidth() - 2, 1);
    }
}

// Scale marks at evenly spaced positions up a bar: a tick beside it (none when
// tickWidth is 0) and a label (none without marks), centred on its tick but never
// reaching labelFloor (a row: the label's pixels end above it).
void drawScale(juce::Graphics& g, Labels& labels, Rectangle<int> bar, const char* const* marks, int count, int tickX,
               int tickWidth, int labelX, bool labelRight, int labelFloor = std::numeric_limits<int>::max())
{
    const auto& font = PixelFont::tiny();
    for (int k = 0; k < count; ++k)
    {
        const int y = bar.getBottom() - juce::roundToInt((float) bar.getHeight() * (float) k / (float) (count - 1));
        const int tickY = juce::jlimit(bar.getY(), bar.getBottom() - 1, y);
        if (tickWidth > 0)
        {
            g.setColour(palette::legendDim.withAlpha(0.6f));
            g.fillRect(tickX, tickY, tickWidth, 1);
        }
        if (marks == nullptr)
            continue;
        const int labelY =
            juce::jmin(juce::jlimit(bar.getY() - 2, bar.getBottom() - 3, tickY - 2), labelFloor - font.capHeight());
        g.setColour(palette::legendDim.brighter(0.2f));
        if (labelRight)
            labels.plain(g, font, marks[k], labelX, labelY);
        else
            labels.plainCentred(g, font, marks[k], labelX, labelY);
    }
}

void drawGrid(juce::Graphics& g, Rectangle<int> area, const int* xs, int xCount, const int* ys, int yCount)
{
    g.setColour(palette::windowGrid);
    for (int i = 0; i < xCount; ++i)
        g.fillRect(area.getX() + xs[i], area.getY(), 1, area.getHeight());
    for (int i = 0; i < yCount; ++i)
        g.fillRect(area.getX(), area.getY() + ys[i], area.getWidth(), 1);
}

void drawXyPad(juce::Graphics& g, Labels& labels)
{
    const auto pad = place::xyPad;
    drawWindow(g, pad);
    // The handle's centre travels 7 pixels inside the pad's edges.
    const auto travel = pad.reduced(7);
    for (int i = 0; i <= 4; ++i)
    {
        const int x = travel.getX() + travel.getWidth() * i / 4;
        const int y = travel.getY() + travel.getHeight() * i / 4;
        g.setColour(i == 2 ? palette::windowGridMajor : palette::windowGrid);
        g.fillRect(x, pad.getY() + 2, 1, pad.getHeight() - 4);
        g.fillRect(pad.getX() + 2, y, pad.getWidth() - 4, 1);
    }
    // Longer decays at the top, larger rooms to the right.
    const auto& tiny = PixelFont::tiny();
    labels.engravedCentred(g, tiny, "SIZE", pad.getCentreX(), pad.getBottom() + 2, palette::legendDim, 1);
    const juce::String decay = "DECAY";
    const int w = tiny.textWidth(decay);
    auto path = tiny.textPath(decay, 0.0f, 0.0f);
    const auto turn = juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi)
                          .translated((float) pad.getX() - 8.0f, (float) (pad.getCentreY() + w / 2));
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillPath(path, turn.translated(0.0f, 1.0f));
    g.setColour(palette::legendDim);
    g.fillPath(path, turn);
    labels.note(decay,
                path.getBoundsTransformed(turn).getUnion(path.getBoundsTransformed(turn.translated(0.0f, 1.0f))));
}

void drawTimeArea(juce::Graphics& g)
{
    const auto area = place::timeDisplay;
    drawWindow(g, area);
    // Fifths of the time axis; -10 and -20 dB of the 30-dB level axis.
    const int xs[] = { 62, 124, 186, 248 };
    const int ys[] = { 21, 43 };
    drawGrid(g, area, xs, 4, ys, 2);
}

void drawDampingArea(juce::Graphics& g, Labels& labels, Rectangle<int> display, const char* title,
                     const char* const* levels)
{
    const auto plot = place::dampPlot(display);
    drawWindow(g, plot);
    // 100 Hz, 1 kHz and 10 kHz on the 20 Hz to 20 kHz axis; quarters of the level axis.
    const int xs[] = { 22, 54, 86 };
    const int ys[] = { 16, 32, 48 };
    drawGrid(g, plot, xs, 3, ys, 3);
    g.setColour(palette::windowGridMajor);
    g.fillRect(plot.getX(), plot.getY() + 32, plot.getWidth(), 1);

    const auto& tiny = PixelFont::tiny();
    g.setColour(palette::legendDim.withAlpha(0.8f));
    labels.plainRight(g, tiny, title, plot.getRight() - 3, plot.getY() + 3);
    for (int i = 0; i < 3; ++i)
    {
        const int y = plot.getY() + 32 * i - 2;
        labels.engraved(g, tiny, levels[i], plot.getX() - 3 - tiny.textWidth(levels[i]),
                        juce::jlimit(plot.getY(), plot.getBottom() - 5, y), palette::legendDim);
    }
    const char* const freqs[] = { "100", "1K", "10K" };
    for (int i = 0; i < 3; ++i)
        labels.engravedCentred(g, tiny, freqs[i], plot.getX() + xs[i] + 1, plot.getBottom() + 2, palette::legendDim);
}

void drawEnvelopeSection(juce::Graphics& g, Labels& labels)
{
    // The threshold handle rides a groove left of the input meter.
    const auto slider = place::thresholdSlider;
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.fillRect(slider.getX() + 5, slider.getY() + 7, 3, slider.getHeight() - 14);
    g.setColour(juce::Colours::white.withAlpha(0.07f));
    g.fillRect(slider.getX() + 8, slider.getY() + 7, 1, slider.getHeight() - 14);

    drawTrough(g, place::envInputMeter);
    drawTrough(g, place::envLevelMeter);
    static const char* const input[] = { "-72", "-60", "-48", "-36", "-24", "-12", "0" };
    static const char* const level[] = { "-36", "-30", "-24", "-18", "-12", "-6", "0" };
    const auto in = place::envInputMeter;
    const auto env = place::envLevelMeter;
    // The lowest marks would sit on the legends of the Thresh and Hold knobs right
    // below the meters: they stay two rows clear of them, so that they do not
    // run together either when the editor scales the panel up (its filter mixes
    // neighbouring pixels).
    constexpr int kClearRows = 2;
    const int floor = legendTop(kKnobs[0].y) - kClearRows;
    drawScale(g, labels, in, input, 7, 0, 0, in.getRight() + 3, true, floor);
    drawScale(g, labels, env, level, 7, 0, 0, env.getRight() + 3, true, floor);
    const auto& tiny = PixelFont::tiny();
    labels.engravedCentred(g, tiny, "IN", in.getCentreX() + 1, in.getY() - 9, palette::legendDim);
    labels.engravedCentred(g, tiny, "GAIN", env.getCentreX() + 1, env.getY() - 9, palette::legendDim);
}

void drawOutputSection(juce::Graphics& g, Labels& labels)
{
    const auto left = place::outMeterL;
    const auto right = place::outMeterR;
    drawTrough(g, left);
    drawTrough(g, right);
    static const char* const marks[] = { "-96", "-48", "-24", "-12", "-6", "-3", "0", "+3" };
    const int middle = (left.getRight() + right.getX()) / 2;
    drawScale(g, labels, left, marks, 8, left.getRight() + 2, 2, middle + 1, false);
    drawScale(g, labels, right, nullptr, 8, right.getX() - 4, 2, middle + 1, false);
    // The 0 dB mark in the display blue.
    const int zeroY = left.getBottom() - juce::roundToInt((float) left.getHeight() * 6.0f / 7.0f);
    g.setColour(palette::blue.withAlpha(0.7f));
    g.fillRect(left.getRight() + 2, zeroY, 2, 1);
    g.fillRect(right.getX() - 4, zeroY, 2, 1);

    drawWindow(g, place::peakTextL);
    drawWindow(g, place::peakTextR);
    const auto& tiny = PixelFont::tiny();
    labels.engravedCentred(g, tiny, "L", place::peakTextL.getCentreX() + 1, place::peakTextL.getY() - 8,
                           palette::legendDim);
    labels.engravedCentred(g, tiny, "R", place::peakTextR.getCentreX() + 1, place::peakTextR.getY() - 8,
                           palette::legendDim);
}

void drawChoiceField(juce::Graphics& g, Labels& labels, Rectangle<int> field, const char* legend)
{
    drawWindow(g, field);
    labels.engraved(g, PixelFont::regular(), legend, field.getX(), field.getY() - 11, palette::legend);
}
}  // namespace

juce::Image drawPanel(std::vector<PanelLabel>* notedLabels)
{
    Labels labels(notedLabels);
    auto image = blankImage(place::editor.getWidth(), place::editor.getHeight());
    {
        juce::Graphics g(image);
        g.setGradientFill(
            juce::ColourGradient(kPanelTop, 0.0f, 0.0f, kPanelBottom, 0.0f, (float) place::editor.getHeight(), false));
        g.fillRect(place::editor);
    }
    drawGrain(image, place::editor);

    juce::Graphics g(image);
    drawMenuBar(g, labels);
    for (const auto& plate : { kDisplaysPlate, kEnvelopePlate, kOutputPlate, kEarlyPlate, kLatePlate })
        drawPlate(g, plate);

    drawXyPad(g, labels);
    drawTimeArea(g);
    static const char* const earlyLevels[] = { "0", "-12", "-24" };
    static const char* const lateLevels[] = { "X4", "X1", "X.25" };
    drawDampingArea(g, labels, place::earlyDampDisplay, "INPUT", earlyLevels);
    drawDampingArea(g, labels, place::lateDampDisplay, "LATE", lateLevels);
    // The decay display paints its own black field; the panel frames it.
    drawWindow(g, place::decayDisplay, palette::black);
    drawEnvelopeSection(g, labels);
    drawOutputSection(g, labels);

    for (const auto& knob : kKnobs)
    {
        const auto field = valueFieldBounds(knob);
        drawWindow(g, field.withTrimmedLeft(1).withTrimmedRight(1));
        drawLegend(g, labels, knob.name, knob.x + kKnobWidth / 2, knob.y);
    }
    drawChoiceField(g, labels, place::reflTypePopup, "ReflType");
    drawChoiceField(g, labels, place::lateAlgPopup, "Late Alg");

    drawHeading(g, labels, "ROOM", place::xyPad.getCentreX(), kDisplaysPlate.getY());
    drawHeading(g, labels, "TIME RESPONSE", place::timeDisplay.getX() + 60, kDisplaysPlate.getY());
    drawHeading(g, labels, "ENVELOPE", 541, kEnvelopePlate.getY());
    drawHeading(g, labels, "OUTPUT", kOutputPlate.getCentreX(), kOutputPlate.getY());
    drawHeading(g, labels, "EARLY REFLECTIONS", 146, kEarlyPlate.getY());
    drawHeading(g, labels, "INPUT DAMPING", 426, kEarlyPlate.getY());
    drawHeading(g, labels, "LATE REVERB", 146, kLatePlate.getY());
    drawHeading(g, labels, "LATE DAMPING", 426, kLatePlate.getY());
    return image;
}
}  // namespace artgen
