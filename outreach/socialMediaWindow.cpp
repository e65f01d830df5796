/*
 * Builds and runs the window that asks the user to share a recommendation. The constructor lays
 * out fixed-position labels, five share buttons, two image wells and an editable message field.
 * Open loads the pictures and focuses the field, and showSections hides or keeps the header and
 * then shows the window. A share button builds the message from the field's text with
 * shareMessage, then either copies it to the clipboard or turns it into a link with shareLink and
 * passes that to the desktop's URL opener. The buttons and wells sit in vectors whose positions
 * equal their indexes, and the accessors and showSections depend on that.
 */
#include "outreach/socialMediaWindow.h"

#include "bridge/AppKitImages.h"
#include "fw/ui/MainMenuBar.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVControls.h"
#include "kit/ui/MainMenuBar.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QUrl>

#include <algorithm>

namespace {

// The promotion line's pieces and the hashtags, in the message's own words.
const QString kSharePromotionTry = QStringLiteral("Try ");
const QString kShareProductName = QStringLiteral("Nocturo");
const QString kSharePromotionToday = QStringLiteral(" Today ");
const QString kShareHashtags = QStringLiteral("#indieMacDev #indiedev");
const QString kShareLineBreak = QStringLiteral("\n");

const QString kShareExplanation =
    QStringLiteral("We need your help to get Nocturo into the hands of other people who could benefit from it.");
const QString kShareExplanationMore =
    QStringLiteral(" Please use the field and buttons below to share a short message on your favorite social media.");

// The heart's clockwise tilt in degrees, and the title's size in points, which is scaled from the
// application font taken as 13 points.
constexpr double kShareHeartTilt = 30.0;
constexpr double kShareTitlePoints = 24.0;
// Pixels this faint or fainter belong to a shadow, not to the shape.
constexpr int kShareShadowAlpha = 110;
constexpr int kShareCopyIconSize = 16;

// The image's solid shape in one colour. A themed icon standing in for a symbol may
// carry a soft drop shadow; tinted, it would smear the colour under the shape, so the
// faint pixels go and the edge keeps its smoothing.
QImage shareTintedSilhouette(const QImage& image, const QColor& color)
{
    // Format_ARGB32 makes each pixel one unpremultiplied QRgb word, so the scan lines can be
    // rewritten in place.
    QImage shape = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shape.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < shape.width(); ++x) {
            // Rescales alpha so that 110 and below become 0 and 255 stays 255: alpha 182 gives
            // (182 - 110) * 255 / 145 = 126.
            const int alpha = std::clamp((qAlpha(line[x]) - kShareShadowAlpha) * 255 / (255 - kShareShadowAlpha), 0, 255);
            // Every pixel takes the tint's colour, and its rescaled alpha is scaled again by the
            // tint's own alpha, so a half-transparent tint halves the shape's opacity.
            line[x] = qRgba(color.red(), color.green(), color.blue(), alpha * color.alpha() / 255);
        }
    }
    return shape;
}

}

// ---- The control sets ----------------------------------------------------------------

void socialMediaWindow::Image::setContentTintColor(const ns::Color* color)
{
    // Keeps its own reference to the colour, so the caller does not need to hold one; update()
    // repaints with the new tint.
    tint_ = ns::Ref<ns::Color>::retained(const_cast<ns::Color*>(color));
    update();
}

void socialMediaWindow::Image::rotateByAngle(double degrees)
{
    // Angles accumulate: two calls of 30 leave the drawing turned by 60 degrees.
    rotation_ += degrees;
    update();
}

void socialMediaWindow::Image::paintEvent(QPaintEvent* event)
{
    // With no tint and no turn, the base well draws the picture its own way.
    if (!tint_ && rotation_ == 0) {
        fw::ImageWell::paintEvent(event);
        return;
    }
    QImage picture = image();
    if (picture.isNull())
        return;
    if (tint_)
        picture = shareTintedSilhouette(picture, tint_->rgb());
    // Fits the picture's logical size into the well and keeps its proportions, scaling up or down:
    // a 64 by 32 picture in a 32-point well becomes 32 by 16.
    const QSizeF fitted = picture.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the well's centre before rotating makes the turn happen about the
    // centre, and the picture is then drawn centred on that origin.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(rotation_);
    painter.drawImage(QRectF(QPointF(-fitted.width() / 2, -fitted.height() / 2), fitted), picture);
}

// ---- The form ----------------------------------------------------------------------

socialMediaWindow::socialMediaWindow()
{
    setMenuBar(&MainMenuBar::instance());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // The height adds the content origin's vertical offset, so the full 497-point layout fits
    // below it.
    setFixedSize(kWidth, kHeight + contentOrigin().y());
    _CreateControls0();
    centreOnFrontScreen();
}

void socialMediaWindow::_CreateControls0()
{
    // Multiline labels wrap and align to the top, and single-line ones are centred vertically. No
    // label takes focus, so Tab passes over them.
    const auto label = [this](const char* name, int left, int top, int width, int height, bool multiline) {
        auto* made = new fw::Label(this);
        made->setObjectName(QString::fromLatin1(name));
        made->setBounds(left, top, width, height);
        made->setWordWrap(multiline);
        made->setAlignment(Qt::AlignLeft | (multiline ? Qt::AlignTop : Qt::AlignVCenter));
        made->setFocusPolicy(Qt::NoFocus);
        return made;
    };
    // Buttons are made in index order 0 to 4, so each button's position in mshareButton equals its
    // Index, which shareButtonAt depends on.
    const auto button = [this](int index, const char* caption, int left, int top, int width) {
        auto* made = new shareButton(this, index);
        made->setObjectName(QStringLiteral("shareButton"));
        made->setText(QString::fromUtf8(caption));
        made->setBounds(left, top, width, 30);
        // Neither auto-default nor default, so no button claims Return as the window's default
        // action.
        made->setAutoDefault(false);
        made->setDefault(false);
        // The handler captures the button itself, so one method serves all five buttons and tells
        // them apart by Index.
        made->ActionHandler = [this, made] { shareButton_Action(*made); };
        mshareButton.push_back(made);
        return made;
    };
    // Wells are square and also made in index order: mImage[0] is the 48-point application picture
    // and mImage[1] the 32-point heart.
    const auto well = [this](int index, int left, int top, int size) {
        auto* made = new Image(this, index);
        made->setObjectName(QStringLiteral("Image"));
        made->setBounds(left, top, size, size);
        made->setFocusPolicy(Qt::NoFocus);
        made->OpenHandler = [this, made] { Image_Open(*made); };
        mImage.push_back(made);
        return made;
    };

    mtitleMessage = label("titleMessage", 109, 20, 400, 48, false);
    msubTitle = label("subTitle", 109, 69, 421, 55, true);
    // Three buttons on a row at top 323 and two below at 363. Creation order is also the Tab
    // order.
    button(kEmail, "Share via e-mail", 101, 323, 139);
    button(kFacebook, "Share on Facebook", 240, 323, 157);
    button(kThreads, "Share on Threads", 398, 323, 139);
    button(kX, "Share on X", 186, 363, 139);
    button(kCopyMessage, "Copy Message", 325, 363, 157);
    well(0, 49, 20, 48);
    msubTitle1 = label("subTitle1", 109, 186, 421, 57, true);

    auto* area = new fw::TextArea(this);
    area->setObjectName(QStringLiteral("TextArea1"));
    area->setBounds(109, 249, 421, 62);
    area->setAcceptRichText(true);
    area->setLineWrapMode(QTextEdit::WidgetWidth);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setTabChangesFocus(true);
    // The selection shows only while the field has the focus.
    QPalette palette = area->palette();
    // When the field loses focus, a transparent highlight with the normal text colour hides the
    // selection without clearing it.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    area->setPalette(palette);
    area->setText(kInitialMessage);
    area->OpenHandler = [this] { TextArea1_Open(); };
    mTextArea1 = area;

    mtitleMessage1 = label("titleMessage1", 109, 136, 400, 48, false);
    // The application's font stands for the system's 13 points.
    QFont titleFont = font();
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead. Either
    // way 13 becomes 24.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * kShareTitlePoints / 13);
    else
        titleFont.setPixelSize(qRound(titleFont.pixelSize() * kShareTitlePoints / 13));
    titleFont.setBold(true);
    mtitleMessage1->setFont(titleFont);
    mtitleMessage1->setText(QStringLiteral("Help us to spread the word"));
    well(1, 57, 144, 32);
    mthankYou = label("thankYou", 109, 405, 421, 54, true);
    mthankYou->setText(QStringLiteral("Thank you for your support\n\nThe Kelvane team, makers of Nocturo"));

}

void socialMediaWindow::centreOnFrontScreen()
{
    const fw::Window* front = fw::MainMenuBar::frontWindow();
    // Uses the screen of the frontmost other window, or the primary screen when there is none or
    // the front window is this one. With no screen at all, the window stays where it is.
    const QScreen* screen = front && front != this ? front->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

// ---- Window events -----------------------------------------------------------------

void socialMediaWindow::AddMenuHandlers()
{
    // Returning true reports the close command as handled.
    AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

void socialMediaWindow::Open()
{
    // The animation behaviour and tabbing mode are only stored, for callers that read them back.
    if (KIV::animationUse(kit::application()))
        animationBehavior_ = AnimationBehaviorDocumentWindow;
    tabbingMode_ = TabbingModeDisallowed;

    ns::Ref<ns::Image> heart;
    // From Big Sur on, the heart is the filled system symbol tinted system red, and the Copy
    // button gets the document symbol as a 16-point icon. Older systems get the classic icon
    // without a tint.
    if (KIV::operatingSystemisAtLeastBigSur) {
        heart = AppKit::systemSymbol(QStringLiteral("heart.fill"));
        ImageAt(1).setContentTintColor(ns::Color::system(QStringLiteral("systemRedColor")).get());
        if (ns::Ref<ns::Image> copy = AppKit::systemSymbol(QStringLiteral("doc.on.doc"))) {
            shareButton& button = shareButtonAt(kCopyMessage);
            button.setIcon(QIcon(QPixmap::fromImage(copy->image())));
            button.setIconSize(QSize(kShareCopyIconSize, kShareCopyIconSize));
        }
    } else {
        heart = AppKit::NSImage_withClassicIcon(QStringLiteral("favs"));
    }
    KIV::NSImage(ImageAt(1), heart.get());
    KIV::NSImage(ImageAt(0), AppKit::NSImage_withName(QStringLiteral("NSApplicationIcon")).get());
    ImageAt(1).rotateByAngle(kShareHeartTilt);

    // The message is the first control that takes the keyboard, so typing replaces the
    // selected recommendation; Tab goes on through the buttons in creation order, which
    // is reading order, and back to the message.
    TextArea1().setFocus();
}

bool socialMediaWindow::_FileClose_Action()
{
    close();
    return true;
}

void socialMediaWindow::showSections(bool showHeader)
{
    // Every control below the header moves together when the header is hidden. Indexes 0 to 4 of
    // mshareButton are the five buttons built in _CreateControls0.
    const std::vector<fw::Control*> section = {
        mtitleMessage1.data(), msubTitle1.data(), mTextArea1.data(),
        mshareButton[0],       mshareButton[1],   mshareButton[2],
        mshareButton[3],       mshareButton[4],   mImage[1],
        mthankYou.data()};
    // The header's height, measured between the two subtitles: 186 - 69 = 117 on the first call.
    // Once the section has moved, both tops are 69 and the offset is 0.
    const int offset = subTitle1().Top() - subTitle().Top();

    subTitle().setVisible(showHeader);
    // isVisibleTo(this) reads visibility relative to the window, which works while the window
    // itself is still hidden, so the title and application picture follow the subtitle.
    titleMessage().setVisible(subTitle().isVisibleTo(this));
    ImageAt(0).setVisible(subTitle().isVisibleTo(this));

    if (!showHeader) {
        for (fw::Control* control : section)
            control->setTop(control->Top() - offset);
        // Shrinks the window by the same offset, e.g. 117, so no gap is left at the bottom.
        setFixedSize(width(), height() - offset);
    }

    setWindowTitle(kTitle);
    subTitle1().setText(kShareExplanation);
    subTitle1().setText(subTitle1().text() + kShareExplanationMore);

    for (shareButton* member : mshareButton)
        KIV::setControlSize(member, KIV::NSControlSizeLarge);

    show();
    raise();
    activateWindow();
}

// ---- The message and its destinations -----------------------------------------------

QString socialMediaWindow::shareMessage(const QString& fieldText)
{
    // For field text "Hi" the result is "Hi", a blank line, the promotion line ending in
    // kProductPage, a blank line, and the hashtags. An empty field leaves two leading line breaks.
    return fieldText + kShareLineBreak + kShareLineBreak + kSharePromotionTry + kShareProductName +
           kSharePromotionToday + kProductPage + kShareLineBreak + kShareLineBreak + kShareHashtags;
}

QString socialMediaWindow::shareLink(int destination, const QString& message)
{
    QString base;
    std::vector<std::pair<QString, QString>> parameters;
    switch (destination) {
    case kEmail:
        base = QStringLiteral("mailto:");
        // A message "a b" gives "mailto:?subject=…&body=a%20b".
        parameters = {{QStringLiteral("subject"), kEmailSubject}, {QStringLiteral("body"), message}};
        break;
    case kFacebook:
        base = kFacebookSharePage;
        // The share page gets the product page's address, not the message text.
        parameters = {{QStringLiteral("display"), QStringLiteral("page")}, {QStringLiteral("u"), kProductPage}};
        break;
    case kThreads:
        base = kThreadsPostPage;
        parameters = {{QStringLiteral("text"), message}};
        break;
    case kX:
        base = kXPostPage;
        parameters = {{QStringLiteral("text"), message}};
        break;
    default:
        // Copy Message and any unknown index have no link.
        return {};
    }
    QString link = base;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // The first parameter follows '?' and the rest follow '&'. toPercentEncoding escapes '&'
        // and '=' in a value as %26 and %3D, so a message cannot split a parameter.
        link += (i == 0 ? u'?' : u'&') + parameters[i].first + u'=' +
                QString::fromLatin1(QUrl::toPercentEncoding(parameters[i].second));
    }
    return link;
}

void socialMediaWindow::shareButton_Action(shareButton& sender)
{
    const QString message = shareMessage(TextArea1().Text());
    // Copying needs no link. Without a clipboard the click does nothing.
    if (sender.Index == kCopyMessage) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(message);
        return;
    }
    const QString link = shareLink(sender.Index, message);
    // Only an index with no link reaches this return.
    if (link.isEmpty())
        return;
    // The link is all ASCII, its values escaped already: taken strictly, it reaches the
    // opener byte for byte.
    QDesktopServices::openUrl(QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode));
}

void socialMediaWindow::TextArea1_Open()
{
    // Qt's style draws the field's focus frame outside its border already.
    TextArea1().selectAll();
}

void socialMediaWindow::Image_Open(Image& sender)
{
    // The well scales its picture proportionally up or down and draws no frame, the
    // settings each of the two wants.
    (void)sender;
}
