// The log's view of the plug-in: its three preferences from the processor's
// preferences file, the log file's path, and JUCE's file trim.
#pragma once
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "framework/ZtLog.h"

class JuceLogHost : public ZtLogHost
{
public:
    // prefs may be null (every preference then reads its default); it must
    // outlive this object, which lives only while the log opens.
    JuceLogHost(const juce::PropertiesFile* prefs, const juce::File& logFile);

    int GetIntPref(const char* key, int defaultValue) const override;
    std::string GetLogFilePath() const override;
    void TrimLogFile(const std::string& path, int64_t maxBytes) const override;

private:
    const juce::PropertiesFile* prefs;
    juce::File logFile;
};
