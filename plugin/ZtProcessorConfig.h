// What the framework processor needs from the product it runs: the effect
// wrapper, the process-wide shared services and the user manual's place.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

class ZtfxC;
class ZtLog;

// The process-wide preset-change broadcaster: the preset managers of all open
// editors listen to it; saving the user preset file sends a change through it.
// Its change messages are delivered on the message thread.
class ZtPresetChangeMgr : public juce::ChangeBroadcaster
{
};

class ZtProcessorConfig
{
public:
    virtual ~ZtProcessorConfig() {}

    // A new effect wrapper of the product; the caller owns it.
    virtual ZtfxC* createCDC() = 0;
    // A reference to the shared log; the first acquisition in the process creates
    // it from the caller's preferences file.
    virtual ZtLog* acquireLog(juce::PropertiesFile* prefs) = 0;
    virtual void releaseLog() = 0;
    virtual ZtPresetChangeMgr* acquirePresetChangeMgr() = 0;
    virtual void releasePresetChangeMgr() = 0;
    virtual juce::File getUserManualFile() = 0;
};
