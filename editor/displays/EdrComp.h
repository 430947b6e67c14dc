// The decay surface: a small perspective box (frequency back to front, time left
// to right, level upward) with grid walls, axis labels, and a coloured surface of
// strips between ten frequency rows, each row a straight decay from the reverb's
// steady-state level at time 0 to -30 dB. No controls.
//
// Every paint reads a fresh decay profile from the effect under the processor
// lock (ten levels and times, nothing else) and draws outside it. Message thread only.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "CdFx.h"  // kDecayProfilePoints
#include "ImageStrip.h"

class ZtProcessor;
struct ProjectionCamera;

// The ten rows of the surface, at the effect's decay profile frequencies. Row k's
// colour paints the strip between rows k and k + 1; the last row's is not used.
struct DecaySurfaceRow
{
    float frequency;  // Hz
    float position;   // along the box's frequency axis, 0 (back) to 2.7
    juce::uint8 red;
    juce::uint8 green;
    juce::uint8 blue;
};
constexpr int kDecaySurfaceRows = kDecayProfilePoints;
extern const DecaySurfaceRow DecaySurfaceRows[kDecaySurfaceRows];

class EdrComp : public juce::Component
{
public:
    // One row of the profile as the effect reports it.
    struct ProfileRow
    {
        float levelDb;       // steady-state level
        float decaySeconds;  // time for 60 dB of decay
    };

    // A point of the surface in display units: seconds, height ((dB + 30) / 10), row position.
    struct SurfacePoint
    {
        float time;
        float height;
        float position;
    };
    // One strip between row `row` and the next: a triangle, quadrilateral or pentagon.
    struct SurfaceStrip
    {
        int row;
        int count;
        SurfacePoint points[5];
    };

    static constexpr float kShownSeconds = 5.0f;  // the time axis ends here; longer decays are cut
    static constexpr float kFloorDb = -30.0f;     // the surface's floor; rows at or below it are not drawn

    explicit EdrComp(ZtProcessor* processor);
    ~EdrComp() override;

    void paint(juce::Graphics& g) override;
    // Reads the profile from the effect (the paint does it itself); without a
    // wrapper or an effect the previous profile stays.
    void updateData();
    const ProfileRow* getProfile() const { return profile; }
    const ProjectionCamera* getCamera() const { return camera; }

    // The strips of the surface for a profile, back to front; returns how many.
    // It stops at the first row that lies on or below the floor.
    static int BuildSurface(const ProfileRow rows[kDecaySurfaceRows], SurfaceStrip strips[kDecaySurfaceRows - 1]);

    // Box coordinates (pixels before projection) of a surface point.
    static constexpr float kBoxPerPosition = 26.0f;
    static constexpr float kBoxPerSecond = 35.0f;
    static constexpr float kBoxPerHeight = 20.0f;  // one height unit is 10 dB

private:
    void drawGrid(juce::Graphics& g) const;
    void drawLabels(juce::Graphics& g) const;
    void drawSurface(juce::Graphics& g) const;
    juce::Point<float> project(float x, float y, float z) const;

    ZtProcessor* processor;
    juce::Colour background{0xff000000};
    juce::Colour outerGrid{0xff95cdff};  // first and last line of each grid family
    juce::Colour innerGrid{0xff344a62};
    ProfileRow profile[kDecaySurfaceRows] = {};
    ProjectionCamera* camera = nullptr;
    ImageStrip labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EdrComp)
};
