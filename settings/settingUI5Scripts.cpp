// The power settings editor: the sleep and wake script fields and their enable boxes.
// Each field and box edits the entry of the moment its tag names ("onACSleep",
// "onBatteryWake", ...) in the pending script data; the display sets the tags for the
// source on screen. Paths are only stored here: the sleep actions check a script before
// they run it.
#include "settings/settingUI5.h"

#include "bridge/AppKitImages.h"
#include "bridge/nsValues.h"
#include "fw/DialogRequest.h"
#include "fw/ui/MainMenuBar.h"
#include "kit/FileTypeGroup1.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVSystem.h"
#include "kit/KIVTypeIdentifiers.h"
#include "kit/ui/KIVClipboard.h"
#include "kit/ui/KIVMenus.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The tags of the action menu's items, which say what a choice does.
const QString kScriptMenuChoose = QStringLiteral("choose");
const QString kScriptMenuReveal = QStringLiteral("sif");
const QString kScriptMenuClear = QStringLiteral("remove");
const QString kScriptMenuCopy = QStringLiteral("copy");
const QString kScriptMenuCopyPath = QStringLiteral("copyPath");
const QString kScriptMenuPaste = QStringLiteral("paste");
const QString kScriptMenuCut = QStringLiteral("cut");

// Whether the file is a shell script: by its contents when it exists, else by its name.
bool isShellScriptFile(const QFileInfo& file)
{
    return KIV::UTTypeConformsTo(KIV::UTI(file), {FileTypeGroup1::ShellScript().identifier});
}

// The file the field holds, when it still exists: a path whose file has gone counts as none.
std::optional<QFileInfo> scriptFieldExistingFile(const KLFileSelector& field)
{
    const std::optional<QFileInfo> file = field.folderitemValue();
    if (!file || !QFileInfo::exists(file->absoluteFilePath()))
        return std::nullopt;
    return file;
}

QString quotedDisplayName(const QFileInfo& file)
{
    return QLatin1Char('"') + file.fileName() + QLatin1Char('"');
}

// A system symbol sized for a menu, only where the system has symbols.
ns::Ref<ns::Image> scriptMenuSymbol(const QString& symbolName)
{
    if (!KIV::operatingSystemisAtLeastBigSur)
        return {};
    const ns::Ref<ns::Image> symbol = AppKit::systemSymbol(symbolName);
    return symbol ? AppKit::NSImage_scaleAndPadToSize(symbol.get(), 16, 16) : ns::Ref<ns::Image>();
}

fw::MenuItem& appendScriptMenuItem(fw::MenuItem& menu, const QString& tag, const QString& text,
                                   const ns::Ref<ns::Image>& icon = {})
{
    menu.addItem(tag, text);
    fw::MenuItem& item = KIV::lastItem(menu);
    // The menu's items answer to this field alone, not to the menu bar's handlers.
    item.setAutoEnabled(false);
    item.setEnabled(true);
    if (icon)
        KIV::NSImage(item, icon.get());
    return item;
}

void appendScriptMenuSeparator(fw::MenuItem& menu)
{
    menu.addItem(QString(), QStringLiteral("-"));
}

// The action menu: what can be done with the field's file, choosing another one, and
// pasting a file from the clipboard (enabled only for a shell script other than the
// field's own).
void fillScriptFieldMenu(KLFileSelector& field, fw::MenuItem& menu, bool optionKeyDown)
{
    const std::optional<QFileInfo> held = scriptFieldExistingFile(field);

    QString pasteText = QStringLiteral("Paste");
    bool pasteEnabled = false;
    const QClipboard& clipboard = *QGuiApplication::clipboard();
    if (KIV::folderitemAvailable(clipboard)) {
        if (const std::optional<QFileInfo> onClipboard = KIV::folderitem(clipboard)) {
            pasteText = QStringLiteral("Paste ") + quotedDisplayName(*onClipboard);
            const bool sameAsHeld =
                held && onClipboard->absoluteFilePath().compare(held->absoluteFilePath(), Qt::CaseInsensitive) == 0;
            pasteEnabled = field.acceptDroppedFile(*onClipboard) && !sameAsHeld;
        }
    }
    const auto appendPaste = [&] {
        fw::MenuItem& paste = appendScriptMenuItem(menu, kScriptMenuPaste, pasteText,
                                                   scriptMenuSymbol(QStringLiteral("doc.on.clipboard")));
        paste.setEnabled(pasteEnabled);
    };

    if (held) {
        const QString name = quotedDisplayName(*held);
        appendScriptMenuItem(menu, kScriptMenuReveal, QStringLiteral("Show In Finder"),
                             AppKit::NSImage_withName(QStringLiteral("NSRevealFreestandingTemplate")));
        appendScriptMenuSeparator(menu);
        appendScriptMenuItem(menu, kScriptMenuCut, QStringLiteral("Cut ") + name,
                             scriptMenuSymbol(QStringLiteral("scissors")));
        if (optionKeyDown)
            appendScriptMenuItem(menu, kScriptMenuCopyPath, QStringLiteral("Copy path to ") + name,
                                 scriptMenuSymbol(QStringLiteral("doc.on.doc")));
        else
            appendScriptMenuItem(menu, kScriptMenuCopy, QStringLiteral("Copy ") + name,
                                 scriptMenuSymbol(QStringLiteral("doc.on.doc")));
        appendPaste();
        appendScriptMenuSeparator(menu);
        appendScriptMenuItem(menu, kScriptMenuClear, QStringLiteral("Clear"),
                             AppKit::NSImage_withName(QStringLiteral("NSCircleDelete")));
        appendScriptMenuSeparator(menu);
    }
    appendScriptMenuItem(menu, kScriptMenuChoose, QStringLiteral("Choose Shell Script..."),
                         AppKit::NSImage_withName(QStringLiteral("NSAddTemplate")));
    if (!held) {
        appendScriptMenuSeparator(menu);
        appendPaste();
    }
}

void actOnScriptFieldChoice(QWidget& editor, KLFileSelector& field, const fw::MenuItem& item)
{
    const QString tag = item.Name();
    QClipboard& clipboard = *QGuiApplication::clipboard();
    if (tag == kScriptMenuChoose) {
        fw::DialogRequest request;
        request.kind = fw::DialogKind::OpenFile;
        request.fileTypes << FileTypeGroup1::ShellScript().filter();
        request.within = &editor;
        if (const std::optional<QFileInfo> held = field.folderitemValue())
            request.folder = held->absolutePath();
        const fw::DialogAnswer answer = KIV::runDialog(request);
        if (answer.button == fw::DialogButton::Cancel || answer.path.isEmpty())
            return;
        const QFileInfo chosen(answer.path);
        if (field.acceptDroppedFile(chosen))
            field.setFolderitemValue(chosen);
    } else if (tag == kScriptMenuReveal) {
        KIV::showInFinder(field.folderitemValue());
    } else if (tag == kScriptMenuClear) {
        field.setFolderitemValue(std::nullopt);
    } else if (tag == kScriptMenuCopy) {
        if (const std::optional<QFileInfo> held = field.folderitemValue())
            KIV::setFolderitem(clipboard, *held);
    } else if (tag == kScriptMenuCopyPath) {
        clipboard.setText(field.filePath());
    } else if (tag == kScriptMenuPaste) {
        // The clipboard may have changed since the menu was built: without a file on it
        // there is nothing to paste, and the field keeps its script.
        if (const std::optional<QFileInfo> onClipboard = KIV::folderitem(clipboard))
            field.setFolderitemValue(onClipboard);
    } else if (tag == kScriptMenuCut) {
        if (const std::optional<QFileInfo> held = field.folderitemValue())
            KIV::setFolderitem(clipboard, *held);
        field.setFolderitemValue(std::nullopt);
    }
}

// Sets one value of the entry under `key`, keeping what else the entry holds. A value
// under the key that is no entry is replaced by a new one.
void setScriptEntryValue(ns::Ref<ns::MutableDictionary>& scripts, const QString& key, const QString& name,
                         ns::Object* value)
{
    if (key.isEmpty())
        return;
    if (!scripts)
        scripts = ns::make<ns::MutableDictionary>();
    ns::Ref<ns::MutableDictionary> entry;
    if (const auto* stored = ns::cast<ns::Dictionary>(scripts->valueForKey(key))) {
        const ns::Ref<ns::Object> copy = stored->mutableCopy();
        entry = ns::Ref<ns::MutableDictionary>::retained(ns::cast<ns::MutableDictionary>(copy.get()));
    }
    if (!entry)
        entry = ns::make<ns::MutableDictionary>();
    entry->setObject(value, name);
    scripts->setObject(entry.get(), key);
}

}

KLFileSelector& settingUI5::scriptsWakeField() const
{
    return *scriptsWakeField_;
}

KLFileSelector& settingUI5::scriptsSleepField() const
{
    return *scriptsSleepField_;
}

bool settingUI5::scriptsWakeField_acceptDroppedFile(KLFileSelector& control, const QFileInfo& file)
{
    (void)control;
    return isShellScriptFile(file);
}

void settingUI5::scriptsWakeField_actionMenuCreate(KLFileSelector& control, fw::MenuItem*& menu)
{
    if (menu)
        fillScriptFieldMenu(control, *menu, optionKeyDown());
}

void settingUI5::scriptsWakeField_actionMenuSelected(KLFileSelector& control, fw::MenuItem& item)
{
    actOnScriptFieldChoice(*this, control, item);
}

void settingUI5::scriptsWakeField_Open(KLFileSelector& control)
{
    control.AcceptFileDrop(FileTypeGroup1::ShellScript());
}

void settingUI5::scriptsWakeField_fileChanged(KLFileSelector& control)
{
    if (updating)
        return;
    setScriptEntryValue(currentScriptData, control.tag.toString(), QStringLiteral("path"),
                        ns::String::withString(control.filePath()).get());
}

void settingUI5::scriptEnabled_Action(settingUI5Controls::scriptEnabled& control)
{
    if (updating)
        return;
    setScriptEntryValue(currentScriptData, control.tag, QStringLiteral("isDisabled"),
                        ns::Number::withBool(!control.Value()).get());
}

bool settingUI5::scriptsSleepField_acceptDroppedFile(KLFileSelector& control, const QFileInfo& file)
{
    return scriptsWakeField_acceptDroppedFile(control, file);
}

void settingUI5::scriptsSleepField_actionMenuCreate(KLFileSelector& control, fw::MenuItem*& menu)
{
    scriptsWakeField_actionMenuCreate(control, menu);
}

void settingUI5::scriptsSleepField_actionMenuSelected(KLFileSelector& control, fw::MenuItem& item)
{
    scriptsWakeField_actionMenuSelected(control, item);
}

void settingUI5::scriptsSleepField_Open(KLFileSelector& control)
{
    scriptsWakeField_Open(control);
}

void settingUI5::scriptsSleepField_fileChanged(KLFileSelector& control)
{
    scriptsWakeField_fileChanged(control);
}
