#include "EdrComp.h"

#include "GuiImageFiles.h"
#include "PlatCriticalSection.h"
#include "ProductInfo.h"
#include "ProjectionCamera.h"
#include "ZtCDC.h"
#include "ZtProcessor.h"

const DecaySurfaceRow DecaySurfaceRows[kDecaySurfaceRows] = {
    {20.0f, 0.0f, 0, 198, 49},      {43.0f, 0.3f, 0, 198, 49},      {93.0f, 0.6f, 0, 217, 49},
    {200.0f, 0.9f, 22, 236, 143},   {431.0f, 1.2f, 33, 255, 219},   {928.0f, 1.5f, 33, 232, 255},
    {2000.0f, 1.8f, 33, 194, 255},  {4309.0f, 2.1f, 33, 157, 255},  {9283.0f, 2.4f, 33, 120, 255},
    {20000.0f, 2.7f, 33, 83, 255},
};

namespace
{
// The box: frequency 0 to 78 (rows at 0 to 70.2), time 0 to 175 (5 s), level 0 to 80 (-30 to +10 dB).
constexpr float kBoxX = 78.0f;
constexpr float kBoxY = 175.0f;
constexpr float kBoxZ = 80.0f;
constexpr float kStepX = 26.0f;   // grid lines every 26 along frequency
constexpr float kStepY = 35.0f;   // every second
constexpr float kStepZ = 20.0f;   // every 10 dB

constexpr float kGridThickness = 1.5f;  // pixels
constexpr float kSurfaceOpacity = 0.85f;
constexpr int kLabelWidth = 16;
constexpr int kLabelHeight = 8;
constexpr int kLabelColumns = 20;
constexpr int kBottomRowsLeftUnpainted = 2;  // the panel's frame shows there

// The view: from the front right, a little above the floor.
constexpr float kViewDirection[3] = {1.0f, 1.0f, 0.2f};
constexpr float kLens = 2000.0f;
constexpr float kSensor = 100.0f;
constexpr float kExtraDistance = 50.0f;
constexpr float kViewportXScale = 128.0f;
constexpr float kViewportXOffset = 100.0f;
constexpr float kViewportYScale = 128.0f;
constexpr float kViewportYOffset = 114.0f;

struct LabelSet
{
    int firstFrame;
    int count;
    float x0, y0, z0;  // anchor of label 0
    float dx, dy, dz;  // anchor step
    int offsetX, offsetY;
};
constexpr LabelSet kLabelSets[] = {
    {9, 5, kBoxX, 0.0f, 0.0f, 0.0f, kStepY, 0.0f, -7, 3},     // 0 to 4 s
    {4, 5, kBoxX, 0.0f, 0.0f, 0.0f, 0.0f, kStepZ, -24, -3},   // -30 to +10 dB
    {16, 4, 0.0f, 0.0f, kBoxZ, kStepX, 0.0f, 0.0f, -8, -13},  // frequencies
};
}  // namespace

EdrComp::EdrComp(ZtProcessor* p)
    : processor(p), labels(getGuiImageFile(GuiImageFiles::kEdrLabels), kLabelColumns, 1)
{
    camera = ProjectionCamera::Create();
    ProjectionCamera::Setup(camera, kViewDirection, kLens, kSensor, kExtraDistance);
    ProjectionCamera::SetViewport(camera, kViewportXScale, kViewportXOffset, kViewportYScale, kViewportYOffset);
}

EdrComp::~EdrComp() { ProjectionCamera::Destroy(camera); }

juce::Point<float> EdrComp::project(float x, float y, float z) const
{
    const ProjectionCamera::Point p = ProjectionCamera::Project(camera, x, y, z);
    return {p.x, p.y};
}

void EdrComp::updateData()
{
    if (processor == nullptr)
        return;
    float levels[kDecaySurfaceRows];
    float decays[kDecaySurfaceRows];
    for (int k = 0; k < kDecaySurfaceRows; ++k)
    {
        levels[k] = profile[k].levelDb;
        decays[k] = profile[k].decaySeconds;
    }
    {
        // Host automation on the audio thread waits on this lock: only the ten
        // rows are computed under it.
        PlatScopedLock hold(processor->getLock());
        if (auto* wrapper = dynamic_cast<ZtCDC*>(processor->getEffectWrapper()))
            ComputeDecayProfile(wrapper, levels, decays);
    }
    for (int k = 0; k < kDecaySurfaceRows; ++k)
        profile[k] = {levels[k], decays[k]};
}

void EdrComp::paint(juce::Graphics& g)
{
    if (camera == nullptr)
        return;
    g.setColour(background);
    g.fillRect(0, 0, getWidth(), getHeight() - kBottomRowsLeftUnpainted);
    drawGrid(g);
    drawLabels(g);
    updateData();
    g.beginTransparencyLayer(kSurfaceOpacity);
    drawSurface(g);
    g.endTransparencyLayer();
}

void EdrComp::drawGrid(juce::Graphics& g) const
{
    struct Family
    {
        float from[3];  // first line's start
        float to[3];    // first line's end
        int axis;       // the coordinate that steps
        float step;
        int count;
    };
    static const Family families[] = {
        {{0, 0, 0}, {0, 0, kBoxZ}, 1, kStepY, 6},     // low-frequency wall, lines of equal time
        {{0, 0, 0}, {0, kBoxY, 0}, 2, kStepZ, 5},     // low-frequency wall, lines of equal level
        {{0, 0, 0}, {0, 0, kBoxZ}, 0, kStepX, 4},     // time-0 wall, lines of equal frequency
        {{0, 0, 0}, {kBoxX, 0, 0}, 2, kStepZ, 5},     // time-0 wall, lines of equal level
        {{0, 0, 0}, {kBoxX, 0, 0}, 1, kStepY, 6},     // floor, lines of equal time
        {{0, 0, 0}, {0, kBoxY, 0}, 0, kStepX, 4},     // floor, lines of equal frequency
    };
    for (const Family& f : families)
        for (int i = 0; i < f.count; ++i)
        {
            float a[3] = {f.from[0], f.from[1], f.from[2]};
            float b[3] = {f.to[0], f.to[1], f.to[2]};
            a[f.axis] += f.step * (float) i;
            b[f.axis] += f.step * (float) i;
            g.setColour(i == 0 || i == f.count - 1 ? outerGrid : innerGrid);
            g.drawLine(juce::Line<float>(project(a[0], a[1], a[2]), project(b[0], b[1], b[2])), kGridThickness);
        }
}

void EdrComp::drawLabels(juce::Graphics& g) const
{
    for (const LabelSet& set : kLabelSets)
        for (int i = 0; i < set.count; ++i)
        {
            const juce::Point<float> p = project(set.x0 + set.dx * (float) i, set.y0 + set.dy * (float) i,
                                                 set.z0 + set.dz * (float) i);
            // Truncated toward zero to whole pixels, so each label draws one to one.
            const juce::Rectangle<int> dest((int) p.x + set.offsetX, (int) p.y + set.offsetY, kLabelWidth,
                                            kLabelHeight);
            labels.drawFrame(g, set.firstFrame + i, dest);
        }
}

int EdrComp::BuildSurface(const ProfileRow rows[kDecaySurfaceRows], SurfaceStrip strips[kDecaySurfaceRows - 1])
{
    float h[kDecaySurfaceRows];
    float t[kDecaySurfaceRows];
    float z5[kDecaySurfaceRows];
    bool valid[kDecaySurfaceRows];
    bool clipped[kDecaySurfaceRows];
    for (int k = 0; k < kDecaySurfaceRows; ++k)
    {
        const float level = rows[k].levelDb;
        h[k] = (level - kFloorDb) / 10.0f;
        valid[k] = h[k] > 0.0f;
        t[k] = 0.0f;
        z5[k] = 0.0f;
        clipped[k] = false;
        // The time to fall from the level to the floor, for a row above the floor
        // only: at -60 dB the expression would divide by zero.
        if (!valid[k])
            continue;
        t[k] = 2.0f * rows[k].decaySeconds * (level - kFloorDb) / (level + 60.0f);
        clipped[k] = t[k] > kShownSeconds;
        if (clipped[k])
            z5[k] = (t[k] - kShownSeconds) * h[k] / t[k];
    }

    int count = 0;
    for (int k = 0; k + 1 < kDecaySurfaceRows && valid[k]; ++k)
    {
        const float p = DecaySurfaceRows[k].position;
        const float q = DecaySurfaceRows[k + 1].position;
        SurfaceStrip& s = strips[count++];
        s.row = k;
        s.count = 0;
        auto add = [&s](float time, float height, float position) { s.points[s.count++] = {time, height, position}; };
        add(0.0f, h[k], p);
        if (clipped[k])
            add(kShownSeconds, z5[k], p);
        else
            add(t[k], 0.0f, p);
        if (!valid[k + 1])
        {
            // Where the level between the two rows reaches the floor at time 0.
            add(0.0f, 0.0f, p - (q - p) * h[k] / (h[k + 1] - h[k]));
            continue;
        }
        if (clipped[k] != clipped[k + 1])
            add(kShownSeconds, 0.0f, p + (q - p) * (kShownSeconds - t[k]) / (t[k + 1] - t[k]));
        if (clipped[k + 1])
            add(kShownSeconds, z5[k + 1], q);
        else
            add(t[k + 1], 0.0f, q);
        add(0.0f, h[k + 1], q);
    }
    return count;
}

void EdrComp::drawSurface(juce::Graphics& g) const
{
    SurfaceStrip strips[kDecaySurfaceRows - 1];
    const int count = BuildSurface(profile, strips);
    for (int i = 0; i < count; ++i)
    {
        const SurfaceStrip& s = strips[i];
        juce::Path polygon;
        for (int j = 0; j < s.count; ++j)
        {
            const SurfacePoint& pt = s.points[j];
            const juce::Point<float> xy =
                project(pt.position * kBoxPerPosition, pt.time * kBoxPerSecond, pt.height * kBoxPerHeight);
            if (j == 0)
                polygon.startNewSubPath(xy);
            else
                polygon.lineTo(xy);
        }
        polygon.closeSubPath();
        const DecaySurfaceRow& row = DecaySurfaceRows[s.row];
        g.setColour(juce::Colour(row.red, row.green, row.blue));
        g.fillPath(polygon);
        g.strokePath(polygon, juce::PathStrokeType(1.0f));
    }
}
