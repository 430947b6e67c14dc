// The product configuration: the reverb's effect wrapper and the two shared
// services (log, preset-change broadcaster), reference-counted per process.
//
// Instances are created and destroyed on different host threads at once: every
// acquisition and release runs entirely inside its service's own static lock;
// the two locks are never held together.
#pragma once
#include <cstdint>

#include "ZtProcessorConfig.h"

class Cd6ProcessorConfig : public ZtProcessorConfig
{
public:
    Cd6ProcessorConfig() = default;
    ~Cd6ProcessorConfig() override;

    ZtfxC* createCDC() override;
    ZtLog* acquireLog(juce::PropertiesFile* prefs) override;
    void releaseLog() override;
    ZtPresetChangeMgr* acquirePresetChangeMgr() override;
    void releasePresetChangeMgr() override;
    juce::File getUserManualFile() override;

    // The services' state, read under their locks (diagnosis and tests).
    static ZtLog* getSharedLog();
    static int32_t getLogRefCount();
    static ZtPresetChangeMgr* getSharedPresetChangeMgr();
    static int32_t getPresetChangeMgrRefCount();
};
