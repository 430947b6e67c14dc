#include "Cd6ProcessorConfig.h"

#include "Cd6PresetChangeMgr.h"
#include "JuceLogHost.h"
#include "PlatCriticalSection.h"
#include "PresetRecord.h"
#include "ProductInfo.h"
#include "framework/ZtLog.h"
#include "reverb/ZtCDC.h"

namespace
{
// One per service. The lock lives as long as the module: constructed when it is
// loaded, destroyed when it is unloaded. Object and count change only inside it.
template <typename T>
struct SharedService
{
    PlatCriticalSection lock;
    T* object = nullptr;
    int32_t count = 0;
};

SharedService<ZtLog> sharedLog;
SharedService<Cd6PresetChangeMgr> sharedPresetChangeMgr;

template <typename T>
T* ReadObject(SharedService<T>& service)
{
    PlatScopedLock hold(service.lock);
    return service.object;
}

template <typename T>
int32_t ReadCount(SharedService<T>& service)
{
    PlatScopedLock hold(service.lock);
    return service.count;
}
}  // namespace

Cd6ProcessorConfig::~Cd6ProcessorConfig() = default;

ZtfxC* Cd6ProcessorConfig::createCDC() { return new ZtCDC(kCdNumParams); }

ZtLog* Cd6ProcessorConfig::acquireLog(juce::PropertiesFile* prefs)
{
    PlatScopedLock hold(sharedLog.lock);
    if (sharedLog.object == nullptr)
    {
        // Only the first acquisition in the process reads the log preferences;
        // later instances share this log and its level.
        const juce::String product(Cd6PlugDescriptor.name);
        const JuceLogHost host(prefs, getAppDataFolder("Zentravo", product).getChildFile(product + " log.txt"));
        sharedLog.object = new ZtLog(host);
    }
    ++sharedLog.count;
    return sharedLog.object;
}

void Cd6ProcessorConfig::releaseLog()
{
    PlatScopedLock hold(sharedLog.lock);
    const int32_t was = sharedLog.count--;
    if (was == 1 && sharedLog.object != nullptr)
    {
        // Destroying the log object closes the file and removes the sink.
        delete sharedLog.object;
        sharedLog.object = nullptr;
    }
}

ZtPresetChangeMgr* Cd6ProcessorConfig::acquirePresetChangeMgr()
{
    PlatScopedLock hold(sharedPresetChangeMgr.lock);
    if (sharedPresetChangeMgr.object == nullptr)
        sharedPresetChangeMgr.object = new Cd6PresetChangeMgr();
    ++sharedPresetChangeMgr.count;
    return sharedPresetChangeMgr.object;
}

void Cd6ProcessorConfig::releasePresetChangeMgr()
{
    PlatScopedLock hold(sharedPresetChangeMgr.lock);
    const int32_t was = sharedPresetChangeMgr.count--;
    if (was == 1 && sharedPresetChangeMgr.object != nullptr)
    {
        delete sharedPresetChangeMgr.object;
        sharedPresetChangeMgr.object = nullptr;
    }
}

juce::File Cd6ProcessorConfig::getUserManualFile()
{
    return getCommonDataFolder("Zentravo").getChildFile(Cd6PlugDescriptor.name).getChildFile("Halcyra 6 Manual.pdf");
}

ZtLog* Cd6ProcessorConfig::getSharedLog() { return ReadObject(sharedLog); }

int32_t Cd6ProcessorConfig::getLogRefCount() { return ReadCount(sharedLog); }

ZtPresetChangeMgr* Cd6ProcessorConfig::getSharedPresetChangeMgr() { return ReadObject(sharedPresetChangeMgr); }

int32_t Cd6ProcessorConfig::getPresetChangeMgrRefCount() { return ReadCount(sharedPresetChangeMgr); }
