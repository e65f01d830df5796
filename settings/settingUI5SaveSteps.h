#pragma once
// The settings editor's Save, step by step, as plain functions of the loaded and the
// working dictionaries: what changed, in words for the history and as pmset lines for
// the one approved script. The window gathers the inputs and acts on the result.
#include "bridge/nsCollections.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace settingUI5Save {

// What one Save has found so far.
struct Changes {
    // The change list, one entry per change, as the history records it.
    QStringList entries;
    // The commands of the privileged script, in order.
    QStringList scriptLines;
    // A change that takes effect only after a restart.
    bool needsRestart = false;
};

// One power source as Save handles it.
struct Source {
    QString pmsetSwitch;                      // "-c" or "-b"
    QString name;                             // its name in the change list
    const ns::Dictionary* loaded = nullptr;   // the preferences as loaded; none when missing
    const ns::Dictionary* working = nullptr;  // the working copy
    qint64 storedOptions = 0;                 // the option set stored now
};

// One entry of the change list: the status word, the label in double quotes, the source.
QString changeListEntry(bool enabled, const QString& label, const QString& source);

// An entry and a pmset line for every setting of the loaded preferences whose working
// value differs, in the order the loaded dictionary lists them. `captions` maps an
// option box's settings key to its caption; a key without a box is labelled with itself.
// A key pmset has no name for, or a working value that is no number, gives nothing: the
// script holds only argument names from the fixed table and integers.
void addSystemSettingChanges(const Source& source, const QHash<QString, QString>& captions, Changes& changes);

// An entry for every own option whose tick differs from its bit in the stored set;
// answers the new set, in which bits outside the four options keep their stored value.
qint64 addOwnOptionChanges(const Source& source, Changes& changes);

// The Smart Power Nap entry and the flag tool's command line, when the flag was changed.
// The command goes in as the driver made it: its path is already written for the shell.
void addSmartPowerNapChange(bool needsSaving, bool enabled, const QString& command, Changes& changes);

// An entry for every script whose stored and working entries differ (one of the two
// missing counts as a difference). Either dictionary may be missing.
void addScriptChanges(const ns::Dictionary* stored, const ns::Dictionary* working, Changes& changes);

// Compares the working scripts with the stored ones and, when they differ, adds their
// entries and stores the working ones at once (none removes the preference). A working
// dictionary without entries is dropped first: it stands for no scripts.
void storeScripts(ns::Ref<ns::MutableDictionary>& working, Changes& changes);

// The one script run with the user's approval: every line must succeed for the next to
// run and for the script to succeed, so a refused setting is never reported as applied.
QString privilegedScript(const QStringList& lines);

// Records a settings change in the history as a type-7 row and announces the row with
// "nocturo.note.written". When the row cannot be written the error dialog says why and
// nothing is announced; answers whether the row was written.
bool recordSettingsChange(const QString& value, const QString& context);

}
