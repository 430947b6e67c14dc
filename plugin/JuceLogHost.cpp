#include "JuceLogHost.h"

JuceLogHost::JuceLogHost(const juce::PropertiesFile* p, const juce::File& file) : prefs(p), logFile(file) {}

int JuceLogHost::GetIntPref(const char* key, int defaultValue) const
{
    if (prefs == nullptr)
        return defaultValue;
    return prefs->getIntValue(key, defaultValue);
}

std::string JuceLogHost::GetLogFilePath() const { return logFile.getFullPathName().toStdString(); }

void JuceLogHost::TrimLogFile(const std::string& path, int64_t maxBytes) const
{
    // A limit of 0 or less would make JUCE delete the file; the log only trims.
    if (maxBytes <= 0)
        return;
    juce::FileLogger::trimFileSize(juce::File(juce::String::fromUTF8(path.c_str())), maxBytes);
}
