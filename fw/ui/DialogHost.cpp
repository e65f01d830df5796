/*
 * Routes every modal question either to an installed responder or to Qt dialogs. The responder and
 * the sheet placement live in function-local statics, and each setter swaps in a new one and hands
 * back the old one for restoring. run dispatches by kind: messages go to QMessageBox;
 * authorisation is a Caution message whose answer is only Action or Cancel; the file and folder
 * kinds go to the QFileDialog static functions; a pop-up menu request without a responder is
 * cancelled. popUpMenu flattens a menu's usable items into text choices for a responder and maps
 * the answer back to an action by its text.
 */
#include "fw/ui/DialogHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace fw {

namespace {

DialogHost::Responder& responder()
{
    // A function-local static is constructed on first use, so no static initialisation order is
    // involved.
    static DialogHost::Responder current;
    return current;
}

DialogHost::SheetPlacement& sheetPlacement()
{
    static DialogHost::SheetPlacement current;
    return current;
}

QString titleOf(const DialogRequest& request)
{
    // An empty title falls back to the application's display name.
    return request.title.isEmpty() ? QGuiApplication::applicationDisplayName() : request.title;
}

// Note, and any value not listed, maps to Information.
QMessageBox::Icon qtIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Caution:
        return QMessageBox::Warning;
    case DialogIcon::Stop:
        return QMessageBox::Critical;
    case DialogIcon::Question:
        return QMessageBox::Question;
    case DialogIcon::Note:
        break;
    }
    return QMessageBox::Information;
}

DialogAnswer showMessage(const DialogRequest& request)
{
    // With a parent, the box is window modal over it; without one, exec makes it application
    // modal.
    QMessageBox box(request.within);
    box.setWindowTitle(titleOf(request));
    box.setIcon(qtIcon(request.icon));
    box.setText(request.message);
    box.setInformativeText(request.explanation);
    if (request.within)
        box.setWindowModality(Qt::WindowModal);
    QPushButton* action = box.addButton(request.actionCaption, QMessageBox::AcceptRole);
    QAbstractButton* cancel =
        request.cancelCaption.isEmpty() ? nullptr : box.addButton(request.cancelCaption, QMessageBox::RejectRole);
    QAbstractButton* alternate = request.alternateCaption.isEmpty()
                                     ? nullptr
                                     : box.addButton(request.alternateCaption, QMessageBox::DestructiveRole);
    box.setDefaultButton(action);
    // Escape picks Cancel when there is one and the action otherwise, so it never picks the
    // alternate.
    box.setEscapeButton(cancel ? cancel : action);
    QCheckBox* suppression = nullptr;
    if (!request.suppressionCaption.isEmpty()) {
        // setCheckBox gives the box ownership of the check box, so it is freed with the box.
        suppression = new QCheckBox(request.suppressionCaption);
        suppression->setChecked(request.suppressionChecked);
        box.setCheckBox(suppression);
    }
    if (request.within)
        DialogHost::placeSheet(*request.within, box);
    box.exec();
    DialogAnswer answer;
    const QAbstractButton* clicked = box.clickedButton();
    // Any other click, the action button included, leaves the answer's default button.
    if (clicked && clicked == cancel)
        answer.button = DialogButton::Cancel;
    else if (clicked && clicked == alternate)
        answer.button = DialogButton::Alternate;
    // Without a suppression caption the answer always reports the box as unchecked.
    answer.suppressionChecked = suppression && suppression->isChecked();
    return answer;
}

DialogAnswer showAuthorization(const DialogRequest& request)
{
    // The request is copied, so the caller's request is left unchanged.
    DialogRequest prompt = request;
    prompt.kind = DialogKind::Message;
    prompt.icon = DialogIcon::Caution;
    if (prompt.message.isEmpty())
        prompt.message = QGuiApplication::applicationDisplayName() + QStringLiteral(" wants to make changes.");
    // A Cancel button is always added. Below, the alternate is mapped to Cancel, so the caller
    // only ever sees Action or Cancel.
    prompt.cancelCaption = DialogRequest::kCancel;
    DialogAnswer answer = showMessage(prompt);
    if (answer.button != DialogButton::Action)
        answer.button = DialogButton::Cancel;
    return answer;
}

DialogAnswer showPanel(const DialogRequest& request)
{
    // The file types become QFileDialog name filters, separated by ";;".
    const QString filter = request.fileTypes.join(QStringLiteral(";;"));
    QString path;
    switch (request.kind) {
    case DialogKind::OpenFile:
        path = QFileDialog::getOpenFileName(request.within, request.message, request.folder, filter);
        break;
    case DialogKind::ChooseFolder:
        path = QFileDialog::getExistingDirectory(request.within, request.message, request.folder);
        break;
    // SaveFile and any other kind that reaches this function start at the suggested name inside
    // the folder.
    default:
        path = QFileDialog::getSaveFileName(request.within, request.message,
                                            QDir(request.folder).filePath(request.suggestedName), filter);
        break;
    }
    DialogAnswer answer;
    answer.path = path;
    // The Qt functions answer an empty path when dismissed, so an empty path reads as Cancel.
    answer.button = path.isEmpty() ? DialogButton::Cancel : DialogButton::Action;
    return answer;
}

DialogAnswer showQtDialog(const DialogRequest& request)
{
    switch (request.kind) {
    case DialogKind::Message:
        return showMessage(request);
    case DialogKind::Authorization:
        return showAuthorization(request);
    case DialogKind::OpenFile:
    case DialogKind::ChooseFolder:
    case DialogKind::SaveFile:
        return showPanel(request);
    // There is no Qt dialog for a pop-up menu request here, so it falls through to the cancelled
    // answer, as do unlisted kinds.
    case DialogKind::PopupMenu:
        break;
    }
    DialogAnswer cancelled;
    cancelled.button = DialogButton::Cancel;
    return cancelled;
}

// The items a pop-up menu offers, submenus included, in menu order.
template <class Visit>
void forEachChoice(const QMenu& menu, const Visit& visit)
{
    // Depth first. A submenu's own action is never offered, and a disabled or hidden submenu is
    // skipped together with all of its items.
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isEnabled() || !action->isVisible())
            continue;
        if (const QMenu* submenu = action->menu())
            forEachChoice(*submenu, visit);
        else
            visit(action);
    }
}

}

DialogAnswer DialogHost::run(const DialogRequest& request)
{
    // A copy: a responder may install another while it answers.
    const Responder current = responder();
    return current ? current(request) : showQtDialog(request);
}

QAction* DialogHost::popUpMenu(QMenu& menu, const QPoint& globalPos)
{
    const Responder current = responder();
    // Without a responder the menu really opens and Qt's choice is returned unchanged.
    if (!current)
        return menu.exec(globalPos);
    DialogRequest request;
    request.kind = DialogKind::PopupMenu;
    forEachChoice(menu, [&](QAction* action) { request.choices << action->text(); });
    const DialogAnswer answer = current(request);
    QAction* chosen = nullptr;
    // The first enabled, visible item in menu order whose text equals the answer wins, so
    // duplicate texts resolve to the earliest. An empty choice selects nothing.
    forEachChoice(menu, [&](QAction* action) {
        if (!chosen && !answer.choice.isEmpty() && action->text() == answer.choice)
            chosen = action;
    });
    return chosen;
}

DialogHost::SheetPlacement DialogHost::setSheetPlacement(SheetPlacement placement)
{
    // The old placement is moved out before the new one is stored, so it can be handed back
    // intact.
    SheetPlacement previous = std::move(sheetPlacement());
    sheetPlacement() = std::move(placement);
    return previous;
}

bool DialogHost::placeSheet(QWidget& window, QWidget& sheet)
{
    if (!sheetPlacement())
        return false;
    // Resizing to fit comes first, so the centring uses the sheet's final size. Example: a frame
    // at left 100 that is 800 wide and a 300-wide sheet give x = 100 + 250 = 350. The top is the
    // content's top, below the title bar.
    sheet.adjustSize();
    const QRect frame = window.frameGeometry();
    const QPoint contentTop = window.mapToGlobal(QPoint(0, 0));
    const QRect proposed(frame.left() + (frame.width() - sheet.width()) / 2, contentTop.y(), sheet.width(),
                         sheet.height());
    const QRect placed = sheetPlacement()(window, sheet, proposed);
    sheet.setGeometry(placed);
    return true;
}

DialogHost::Responder DialogHost::setResponder(Responder replacement)
{
    // Same swap as setSheetPlacement: an empty replacement makes run fall back to the Qt dialogs.
    Responder previous = std::move(responder());
    responder() = std::move(replacement);
    return previous;
}

}
