// A preset bank: the factory and user presets of one plug, the current preset
// index with the name the editor shows for it, and the "*" mark that the values
// on the controls match no preset any more.
//
// Index space: 0 .. F-1 are the factory presets in table order, F .. F+U-1 the
// user presets in list order. The bank applies presets and matches values
// through its owner, the preset manager of the open editor; without an owner
// applying only sets the name and matching finds nothing.
//
// Message thread only; no lock.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

#include "PresetRecord.h"

class ZtPluginPresetMgr;

class ZtPresetMgr
{
public:
    ZtPresetMgr(const char* plugName, int32_t version, const FactoryPresetEntry* factory, int numFactory,
                int numParams);
    ~ZtPresetMgr();
    ZtPresetMgr(const ZtPresetMgr&) = delete;
    ZtPresetMgr& operator=(const ZtPresetMgr&) = delete;

    // ---- queries
    const char* GetPlugName() const { return plugName; }
    int GetFirstParam() const { return firstParam; }
    int GetNumParams() const { return numParams; }
    int GetCurIndex() const { return curIndex; }
    bool IsModified() const { return modified; }
    bool NeedsRematch() const { return needsRematch; }
    int GetNumFactoryPresets() const { return static_cast<int>(factoryList.size()); }
    std::vector<PresetRecord*>& GetUserList();
    int GetNumUserPresets();
    int ClampIndex(int index);
    PresetRecord* GetPreset(int index);
    const float* GetPresetValues(int index);
    juce::StringArray GetFactoryPresetNames() const;
    juce::StringArray GetUserPresetNames();
    bool IsFirstBank() const;
    const char* GetCurName() const;
    // A user preset is current and has a name: "Save" may overwrite it.
    bool CanOverwrite() const;

    // ---- commands
    void SetOwner(ZtPluginPresetMgr* mgr) { owner = mgr; }
    ZtPluginPresetMgr* GetOwner() const { return owner; }
    void SetCurName(const char* text);
    void ClearCurName() { SetCurName(""); }
    // Takes record over, renamed to the name the file will give back for it (so
    // "Save" finds it again after a re-read); with select it becomes the current
    // preset and that name the shown one.
    void AddUserPreset(PresetRecord* record, bool select);
    void PutCurPreset();
    void SelectPreset(int index);
    void NextPreset();
    void PrevPreset();
    void MarkIfCovers(int paramIndex);
    void UpdateCurName();
    void Rematch();
    bool FindMatch(int& found);
    bool FindMatchingPreset(int start, int& found);
    bool PresetMatches(const PresetRecord* record);
    // Stores the active set into the current user preset and saves the file (the
    // file's own copy of that preset, found again by name). False when the save
    // failed (the preset then keeps what the file holds and the name its mark);
    // nothing happens (true) for a factory preset or an empty name.
    bool OverwriteCurPreset();
    // Runs the user preset manager window on copies of the user presets, as the
    // file holds them when it opens. On OK the user's deletes, renames and moves
    // are applied to the file as it is then (read under its lock) and saved: a
    // preset another instance saved meanwhile stays, after the edited list in the
    // file's order. The current preset is followed by identity, and is no longer
    // current once deleted. done (optional) hears whether OK was chosen, after
    // the save; it is not called when the bank is destroyed first. The window
    // closes with the bank, and with openedFrom (the menu bar; may be null).
    void EditUserPresets(juce::Component* openedFrom, std::function<void(bool confirmed)> done = {});
    std::vector<PresetRecord*> CopyUserList();
    // Takes the records over, in order.
    void SetUserList(const std::vector<PresetRecord*>& records);
    void ClearUserList();
    // Appends this bank's own user presets (in order) to what the file is written from.
    void WriteUserPresets(std::vector<const PresetRecord*>& out);

    // After the user list was re-read: the current user preset is found again as
    // the ordinal-th (from 0) preset of its name. When there is no such preset any
    // more the index leaves the user presets, so "Save" is no longer offered.
    // name and ordinal are the current preset's from before the re-read.
    void RefindCurrentUserPreset(const std::string& name, int ordinal);
    // The name of the current user preset and how many presets of that name come
    // before it; false for a factory preset.
    bool GetCurrentUserPreset(std::string& name, int& ordinal);
    // The current user preset's list position; -1 for a factory preset.
    int CurrentUserPosition();

    // What the bank shows: the current preset (a user preset by name and ordinal,
    // as it is found again after a re-read) and the shown name.
    struct ShownPreset
    {
        int index = 0;
        bool user = false;
        std::string userName;
        int ordinal = 0;
        std::string shown;
    };
    ShownPreset GetShownPreset();
    // After the user list was re-read: shown again as it was (a user preset gone
    // from the file is no longer current). The caller rematches the name.
    void ShowAgain(const ShownPreset& shown);

    // Records read for this bank's plug hold exactly numParams values: missing
    // ones from factory preset 0, extra ones dropped (logged). Returns the record
    // to keep (record itself, or a new one with record freed).
    PresetRecord* NormaliseUserRecord(PresetRecord* record);

private:
    // A row the user kept in the manager window: the preset the window opened
    // with at that position, and the name it has now.
    struct KeptRow
    {
        size_t opened;
        std::string name;
    };
    void ApplyEditedList(const std::vector<std::string>& openedNames, const std::vector<KeptRow>& kept);
    // Applies the window's edits to the user list as it is now (see EditUserPresets).
    void MergeEditedList(const std::vector<std::string>& openedNames, const std::vector<KeptRow>& kept);
    // No user preset is current any more; shownName stays on show (marked once
    // the values are compared), so the user still sees what the controls came from.
    void LeaveUserPresets(const std::string& shownName);

    const char* plugName;
    int32_t version;
    int firstParam = 0;
    int numParams;
    int curIndex = 0;
    std::vector<PresetRecord*> factoryList;
    std::vector<PresetRecord*> userList;
    bool sharesUserList = false;
    ZtPresetMgr* shareFrom = nullptr;
    ZtPluginPresetMgr* owner = nullptr;
    char* curName = nullptr;
    bool needsRematch = false;
    bool modified = false;
    juce::Component::SafePointer<juce::Component> openWindow;  // the user preset manager window while it runs

    JUCE_DECLARE_WEAK_REFERENCEABLE(ZtPresetMgr)
};
