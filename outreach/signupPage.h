#pragma once
// The built-in sign-up page of the mailing-list window: its text, the e-mail-marketing
// service it sends to, and the addresses its links use for the window's actions.
#include <QString>
#include <QUrl>

// Where the page sends its sign-up: the service's origin ("https://" and its host), the
// publisher's account at the service and the name of the service's anti-robot field.
// The build gives them (Info.plist: "KLMailingListServiceHost", "KLMailingListAccount",
// "KLMailingListRobotField"); a build without them sends nowhere.
struct signupService {
    QString origin;
    QString account;
    QString robotField;

    // From the main bundle; values of the wrong form are dropped (and logged).
    static signupService fromBundle();
    // The service configured for this process (fromBundle until set; tests set their own).
    static signupService& current();

    bool configured() const { return !origin.isEmpty(); }
    // The form's action; without a service, an address under ".invalid" that no request
    // reaches, so a sign-up stays at "Sending...".
    QString action() const;
    // The page's own address: the service's origin, so the page is never a local one.
    QUrl pageOrigin() const;
};

namespace signupPage {

// The addresses the page's links stand for, in the form the view reports them. The page
// writes its two links without the path and partly in capitals.
inline const QString kDontAskAgainAddress = QStringLiteral("https://dont-ask-again.invalid/");
inline const QString kLaterAddress = QStringLiteral("https://later.invalid/");
inline const QString kCloseAddress = QStringLiteral("https://close.invalid/");

// The page as the program holds it, for the given service.
QString text(const signupService& service);

// The page for the running system: on 10.12 and later without a background of its own,
// before it with black link captions. dark chooses the page's dark rules (the engine
// does not follow the desktop's colour scheme, the window does).
QString adjusted(QString page, bool atLeastSierra, bool dark);
// A script that switches a page made by adjusted() to the dark or the light rules.
QString appearanceScript(bool dark);

}
