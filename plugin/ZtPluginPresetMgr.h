// The preset manager of one open editor: A/B parameter sets with an undo copy of
// each, the preset banks, and the user preset file shared by every instance.
//
// It is the processor's edit interface while it lives, so the active set mirrors
// every parameter edit. Saving is a read-modify-write of the user preset file
// under its lock (UserPresetFile): the file is re-read, this one change applied,
// the result written atomically, and a change message goes to the other open
// managers of this process, which re-read the file unless it is the one they last
// read or wrote. Managers in other processes see the change at their next save or
// at CheckUserPresetFile, which the preset menu and the user preset manager run
// before they show a list. A save that fails leaves the banks listing what the
// file holds: nothing is shown that is not stored.
//
// Message thread only; no lock beyond the file's.
#pragma once
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

#include "ParamEditIFace.h"
#include "PresetRecord.h"
#include "UserPresetFile.h"

class ZtEditor;
class ZtPresetMgr;
class ZtProcessor;

class ZtPluginPresetMgr : public juce::ChangeListener, public ParamEditIFace
{
public:
    explicit ZtPluginPresetMgr(ZtEditor* editor);
    ~ZtPluginPresetMgr() override;
    ZtPluginPresetMgr(const ZtPluginPresetMgr&) = delete;
    ZtPluginPresetMgr& operator=(const ZtPluginPresetMgr&) = delete;

    // ---- ParamEditIFace
    void beginEdit() override;
    void paramChanged(int32_t index, float value, bool fromEditor) override;
    void endEdit() override;
    bool isEditing() override { return editing; }

    // ---- banks
    void AddBank(ZtPresetMgr* bank);
    ZtPresetMgr* GetBank(int index) const;
    int GetNumBanks() const { return static_cast<int>(banks.size()); }
    bool HasSeveralBanks() const { return banks.size() > 1; }
    bool IsFirstBank(const ZtPresetMgr* bank) const { return !banks.empty() && banks.front() == bank; }
    ZtEditor* GetEditor() const { return editor; }
    ZtProcessor* GetProcessor() const;
    const PlugDescriptor& GetDescriptor() const { return *descriptor; }

    bool IsModified() const;
    bool CanOverwrite() const;
    juce::StringArray GetUserPresetNames() const;
    juce::StringArray GetFactoryPresetNames() const;

    // ---- A/B sets
    int GetActiveSet() const { return activeSet; }
    PresetRecord* GetCurSet() const { return activeSet == 0 ? setA : setB; }
    const char* GetCurSetName() const;
    // Replaces the active set's name (the bank's shown name).
    void SetCurSetName(const char* name);
    void SelectPreset(int index);
    void NextPreset();
    void PrevPreset();
    void UpdateAllNames();
    void ApplyCurSet();
    void SelectA();
    void SelectB();
    void ToggleAB();
    void CopyCurToOther();
    void Undo();
    void SaveUndoAll();
    void SetParam(int index, float plainValue);
    void SetBypass(bool bypass);

    // ---- user presets. Each save returns false, logged at Error, when the user
    // preset file was left as it was; the window that started it tells the user.

    // Adds the active set as a new user preset named name (any name) and selects it.
    bool SaveAsUserPreset(const char* name);
    bool OverwriteUserPreset();
    // Adds every preset of path (converted where needed) after the user presets
    // and saves: the menu bar's import. A file with no preset in it saves nothing.
    struct ImportResult
    {
        int read = 0;        // presets read from the file
        bool saved = false;  // the user preset file was written with them
        int imported = 0;    // presets added and saved
        bool whole = false;  // the file held presets, and each was read and added
    };
    ImportResult ImportUserPresets(const juce::File& path);
    // Writes the banks' user lists as they are and tells the other instances.
    bool SaveUserPresets();
    // The read-modify-write every save is: under the file's lock, re-read the
    // file into the banks (keeping the current preset by name), run change on the
    // banks, write them, tell the other instances. When the file cannot be locked
    // or written, the banks are read back from the file as it is and the first
    // bank shows again what it showed before the change (the values stay on the
    // controls, so the name comes back marked): the next save cannot drop, unseen,
    // a preset the user was shown.
    bool CommitUserPresetChange(const std::function<void()>& change);
    // Every bank's user presets to path (the menu bar's export); no change message.
    // False, logged at Error, when path is left as it was; always for the user
    // preset file itself, which holds every saved preset already.
    bool WriteUserPresetFile(const juce::File& path);
    // Appends the presets of path to the banks (converted, normalised), then
    // RefreshBanks. Returns false when the file stopped at a malformed record.
    bool ReadUserPresetFile(const juce::File& path);
    // Re-reads the user preset file, keeping the current preset by name.
    void ReloadUserPresets();
    // Re-reads the file when it is not the one this manager last read or wrote
    // (another instance, possibly in another process, saved it); true when it did.
    bool CheckUserPresetFile();
    void ClearOtherBankNames();
    void RefreshBanks();

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    UserPresetFile& GetUserPresetStore() { return store; }
    const juce::File& GetUserPresetFile() const { return store.GetFile(); }

private:
    // Converts, normalises and hands each record of list to its bank (list
    // emptied); a record no bank takes is logged and freed. Returns how many
    // records a bank took.
    int DistributeRecords(PresetList& list);
    const PresetConverterEntry* ConverterFor(const PresetRecord& record) const;
    ZtPresetMgr* HomeOf(const PresetRecord& record) const;
    // Whether a bank takes record as the file holds it: its own plug (or one a
    // converter turns into it) and exactly the bank's number of values.
    bool TakesAsItIs(const PresetRecord& record) const;
    // The banks' user lists replaced by the file's records.
    void ReadListsLocked();
    void ReadStoreLocked();
    bool WriteStoreLocked();
    void BroadcastChange();

    ZtEditor* editor;
    std::vector<ZtPresetMgr*> banks;  // not owned
    const PlugDescriptor* descriptor;
    UserPresetFile store;
    int activeSet = 0;
    PresetRecord* setA = nullptr;
    PresetRecord* setB = nullptr;
    PresetRecord* undoA = nullptr;
    PresetRecord* undoB = nullptr;
    bool editing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ZtPluginPresetMgr)
};
