#include "tracking/ui/pmMessagesDeniedWindow.h"

#include "bridge/AppKitImages.h"
#include "bridge/nsSystem.h"
#include "fw/UserDefaults.h"
#include "help/helpBook.h"
#include "tracking/assertions/ownIcons.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

namespace {

constexpr int kContentWidth = 540;
constexpr int kContentHeight = 331;
// The Mac's small system font beside its regular one.
constexpr double kSmallFontRatio = 11.0 / 13.0;
constexpr int kIconPoints = 64;
constexpr qreal kIconScale = 2;

// Whether windows may animate. Linux desktops offer no reduce-motion setting that Qt
// reads, so only the user's own choice for this program counts.
bool animationUse()
{
    return !fw::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("animationDisabledForThisApplication"));
}

// The application's icon: the one the application set, else the program's own picture.
QImage applicationIconImage()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(QSize(kIconPoints, kIconPoints), kIconScale).toImage();
    return ownIcons::named(QStringLiteral("nocturo"), kIconPoints);
}

// "12.6.3": the three numbers of the running macOS.
QString systemVersionText()
{
    const auto version = ns::ProcessInfo::current()->operatingSystemVersion();
    return QString::number(version.majorVersion) + u'.' + QString::number(version.minorVersion) + u'.' +
           QString::number(version.patchVersion);
}

// The window's labels wrap their text from the top left.
fw::Label* newLabel(QWidget* parent)
{
    auto* label = new fw::Label(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

}

// The window ------------------------------------------------------------------------------

pmMessagesDeniedWindow::pmMessagesDeniedWindow()
{
    CreateControls();
}

void pmMessagesDeniedWindow::CreateControls()
{
    setWindowTitle(kTitle);
    // Movable modal: a title bar without close, minimise or zoom buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kContentWidth, kContentHeight);

    label1_ = newLabel(this);
    label1_->setBounds(118, 20, 402, 64);
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    label1_->setText(kHeadline);

    imageWell1_ = new fw::ImageWell(this);
    imageWell1_->setBounds(42, 20, 64, 64);
    imageWell1_->OpenHandler = [this] { ImageWell1_Open(); };

    label2_ = newLabel(this);
    label2_->setBounds(118, 82, 402, 158);
    label2_->setText(QString(kInstructions).replace(u'\r', u'\n'));

    smallLabel_ = newLabel(this);
    smallLabel_->setBounds(118, 241, 402, 30);
    QFont small = smallLabel_->font();
    small.setPointSizeF(small.pointSizeF() * kSmallFontRatio);
    smallLabel_->setFont(small);
    smallLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    smallLabel_->setText(kErrorPlaceholder);

    pushButton1_ = new fw::PushButton(this);
    pushButton1_->setBounds(440, 291, 80, 20);
    pushButton1_->setLocks(false, false, true, true);
    pushButton1_->setText(kOK);
    pushButton1_->setDefault(true);
    pushButton1_->ActionHandler = [this] { PushButton1_Action(); };

    moreInfoButton_ = new fw::PushButton(this);
    moreInfoButton_->setBounds(20, 291, 148, 20);
    moreInfoButton_->setText(kMoreInformation);
    moreInfoButton_->ActionHandler = [this] { moreInfoButton_Action(); };
}

void pmMessagesDeniedWindow::Open()
{
    animationBehavior_ = animationUse() ? AnimationBehaviorAlertPanel : AnimationBehaviorNone;
}

bool pmMessagesDeniedWindow::KeyDown(const QString& key)
{
    // Return and Enter press the default button wherever the focus is.
    if (key == QStringLiteral("\r") || key == QStringLiteral("\x03")) {
        pushButton1_->click();
        return true;
    }
    return false;
}

void pmMessagesDeniedWindow::fillSmallLabel()
{
    const qsizetype lineFeed = errorMessage.indexOf(u'\n');
    const QString firstLine = lineFeed < 0 ? errorMessage : errorMessage.left(lineFeed);
    smallLabel_->setText(QString::number(errorcode) + QStringLiteral(" - \"") + firstLine + QStringLiteral("\".\n") +
                         systemVersionText());
}

void pmMessagesDeniedWindow::Show()
{
    fillSmallLabel();
    show();
}

void pmMessagesDeniedWindow::ShowModal()
{
    fillSmallLabel();
    QApplication::beep();
    setWindowModality(Qt::ApplicationModal);
    // A closed window deletes itself; that ends the modal loop.
    QEventLoop loop;
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    loop.exec(QEventLoop::DialogExec);
}

void pmMessagesDeniedWindow::ImageWell1_Open()
{
    QImage icon = applicationIconImage();
    if (icon.isNull()) {
        if (const auto generic = AppKit::NSImage_withName(QStringLiteral("NSApplicationIcon")))
            icon = generic->image();
    }
    imageWell1_->setImage(icon);
}

void pmMessagesDeniedWindow::PushButton1_Action()
{
    close();
}

void pmMessagesDeniedWindow::moreInfoButton_Action()
{
    help::showPage(kHelpPage);
    close();
}
