// The mailing-list window: the launch schedule, the navigation watch with the page's own
// links, closing, the real sign-up page against a stand-in service on 127.0.0.1 (its
// request and each kind of answer), the page's validator, and screenshots.
#include "outreach/joinMailingListWindow.h"

#include "controls/animation/NSWindowCloseAnimation.h"
#include "fw/Scheduler.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "outreach/WebHtmlView.h"
#include "outreach/signupPage.h"
#include "support/LocalHttpServer.h"
#include "support/LogLines.h"
#include "support/StandardDefaultsScope.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebEnginePage>

#include <climits>

#include <gtest/gtest.h>

namespace {

// Sets KIV::useDetailedLogging for the lifetime of the object and puts back the value it found, so
// one test's logging choice does not reach the tests that run after it.
class DetailedLogging {
public:
    explicit DetailedLogging(bool on) : previous_(KIV::useDetailedLogging) { KIV::useDetailedLogging = on; }
    ~DetailedLogging() { KIV::useDetailedLogging = previous_; }

private:
    // The flag's value before construction, written back by the destructor.
    bool previous_;
};

// Records joinMailingListWindow::showOnLaunchNumber when constructed and restores it when
// destroyed; it does not change the value, so the test must assign its interval after creating the
// scope.
class ScheduleScope {
public:
    ScheduleScope() : previous_(joinMailingListWindow::showOnLaunchNumber) {}
    ~ScheduleScope() { joinMailingListWindow::showOnLaunchNumber = previous_; }

private:
    long long previous_;
};

// Each case runs on fresh defaults, and shouldShow counts this launch before it decides. The rows
// expect the window to appear when the new count is a multiple of the interval, for example 4
// stored with interval 5 gives 5 and shows, while 5 gives 6 and does not. Interval 0 shows on
// every launch. An answered user is neither counted nor logged, and LLONG_MAX steps to LLONG_MIN
// without showing.
TEST(MailingListSchedule, CountsLaunchesUntilTheUserAnswered)
{
    struct Case {
        const char* name;
        // Empty means no count is written, so the first call starts from nothing and leaves 1.
        std::optional<long long> storedCount;
        bool answered;
        long long interval;
        bool shows;
        long long countAfter;
    };
    const Case cases[] = {
        {"first launch", std::nullopt, false, 5, false, 1},
        {"fifth launch", 4, false, 5, true, 5},
        {"sixth launch", 5, false, 5, false, 6},
        {"tenth launch", 9, false, 5, true, 10},
        {"interval 0 every launch", 7, false, 0, true, 8},
        {"the class's own interval", 2, false, 3, true, 3},
        {"answered: not counted", 4, true, 5, false, 4},
        {"the count wraps", LLONG_MAX, false, 5, false, LLONG_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared in this order so that destruction restores logging first, then the interval,
        // then the defaults, all inside each iteration.
        testsupport::StandardDefaultsScope defaults;
        ScheduleScope schedule;
        DetailedLogging detailed(true);
        // Only the rows that carry a count store one; the first-launch row depends on no stored
        // value at all.
        if (c.storedCount)
            joinMailingListWindow::setLaunchCount(*c.storedCount);
        joinMailingListWindow::setHasInteracted(c.answered);
        // Assigned after ScheduleScope has captured the previous value, so the scope's destructor
        // undoes this line.
        joinMailingListWindow::showOnLaunchNumber = c.interval;
        // Created after the setup calls, so the expected list holds only what shouldShow writes.
        LogLines log;
        EXPECT_EQ(joinMailingListWindow::shouldShow(), c.shows);
        EXPECT_EQ(joinMailingListWindow::launchCount(), c.countAfter);
        // One line with the count after the increment and YES or NO, for example
        // "joinMailingListWindow.shouldShow 5 shouldShow: YES" for the fifth-launch row.
        if (c.answered)
            EXPECT_TRUE(log.lines().isEmpty());
        else
            EXPECT_EQ(log.lines(), QStringList{QStringLiteral("joinMailingListWindow.shouldShow %1 shouldShow: %2")
                                                   .arg(c.countAfter)
                                                   .arg(c.shows ? QStringLiteral("YES") : QStringLiteral("NO"))});
    }
}

// The same call with detailed logging switched off must write nothing, even though the user has
// not answered.
TEST(MailingListSchedule, WritesNoLineWithoutDetailedLogging)
{
    testsupport::StandardDefaultsScope defaults;
    DetailedLogging detailed(false);
    LogLines log;
    joinMailingListWindow::shouldShow();
    EXPECT_TRUE(log.lines().isEmpty());
}

// The page is built from a default-constructed service, which leaves a form action under the
// reserved .invalid top-level name. adjusted then rewrites it for two flags. Only the older system
// gets the page's own #ECECEC background and black links. The dark flag switches the dark rules
// between "@media not all" and "@media all". No "prefers-color-scheme" query survives, so the
// window's flag alone picks the styling, not the web engine.
TEST(MailingListPage, AdjustsToTheSystemAndTheAppearance)
{
    const QString page = signupPage::text(signupService{});
    // A service-less build sends nowhere that a request reaches.
    EXPECT_TRUE(page.contains(QStringLiteral("action=\"https://mailing-list-service.invalid/signups/subscribe/\"")));
    struct Case {
        bool atLeastSierra;
        bool dark;
        bool ownBackground;
        const char* linkColour;
        const char* darkRules;
    };
    const Case cases[] = {{true, false, false, "; color: unset", "@media not all {"},
                          {true, true, false, "; color: unset", "@media all {"},
                          {false, false, true, "; color: black", "@media not all {"}};
    for (const Case& c : cases) {
        // Both flags go into the trace, so a failing row can be told apart from the others.
        SCOPED_TRACE(testing::Message() << c.atLeastSierra << c.dark);
        const QString adjusted = signupPage::adjusted(page, c.atLeastSierra, c.dark);
        EXPECT_EQ(adjusted.contains(QStringLiteral("font-size: 13px; background-color: #ECECEC;")), c.ownBackground);
        EXPECT_TRUE(adjusted.contains(QLatin1String(c.linkColour)));
        EXPECT_TRUE(adjusted.contains(QLatin1String(c.darkRules)));
        EXPECT_FALSE(adjusted.contains(QStringLiteral("prefers-color-scheme")));
    }
}

// The stand-in e-mail-marketing service: answers the page's script load with the answer
// the test chose, the top-level fallback with its own page, and the confirmation page.
class standInService {
public:
    // Both constants build the service below and are also compared against the request paths that
    // the page produces.
    static constexpr char kAccount[] = "0123456789abcdef0123456789abcdef";
    static constexpr char kRobotField[] = "fedcba9876543210fedcba9876543210";

    // Every path not registered through serve reaches answerOthers. A path ending in .json is a
    // script load: it is recorded and answered as a call to the callback named in its query. For
    // example, callback=jsonp_callback_7 with answer {"success":true} gives
    // jsonp_callback_7({"success":true});. An empty answer sends only a comment, so the page's
    // callback never runs.
    standInService()
    {
        server.answerOthers = [this](const testsupport::LocalHttpServer::Request& request) {
            const QUrl url(QString::fromUtf8(request.path));
            const QString callback = QUrlQuery(url).queryItemValue(QStringLiteral("callback"));
            if (url.path().endsWith(QLatin1String(".json"))) {
                scriptRequests << request.path;
                return testsupport::LocalHttpServer::Response{200, answer.isEmpty() ? QByteArray("/* no answer */")
                                                                                    : callback.toUtf8() + "(" + answer + ");"};
            }
            // Any other path, such as the form's top-level fallback without .json, gets a 404
            // page.
            return testsupport::LocalHttpServer::Response{404, "<html><body>not here</body></html>"};
        };
        // The confirmation page is registered under a fixed path, and the fixture points
        // signupConfirmURL at it.
        server.serve(QStringLiteral("/signupComplete.html"),
                     {200, "<html><head><title>Signed up</title></head><body>Welcome aboard</body></html>"});
    }

    // Built from the server's actual port, so the page's origin and form action follow wherever
    // the server is listening.
    signupService service() const
    {
        return {QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), QString::fromLatin1(kAccount),
                QString::fromLatin1(kRobotField)};
    }
    QString action() const { return service().action(); }

    testsupport::LocalHttpServer server;
    // Set by each test before it signs up; cleared in SetUp so a previous test's answer is never
    // reused.
    QByteArray answer;
    // Only the .json script loads, in arrival order.
    QList<QByteArray> scriptRequests;
};

// One window with the real page for several tests: every start of a web view costs time.
class MailingListWindow : public testing::Test {
protected:
    // The temporary home and defaults come first, before anything reads settings. The current
    // service and confirmation address are then swapped for this server's, and their earlier
    // values are kept for TearDownTestSuite.
    static void SetUpTestSuite()
    {
        home = new testsupport::TempHome;
        defaults = new testsupport::StandardDefaultsScope;
        service = new standInService;
        previousService = signupService::current();
        signupService::current() = service->service();
        previousConfirm = joinMailingListWindow::signupConfirmURL();
        joinMailingListWindow::signupConfirmURL() = service->server.url(QStringLiteral("/signupComplete.html"));
    }
    // Deletes the window first, while the server it talks to still exists, then restores the
    // globals and deletes the other objects in the reverse order of their creation.
    static void TearDownTestSuite()
    {
        // The QPointer is null if a closing test already destroyed the window; deleting null does
        // nothing.
        delete window.data();
        signupService::current() = previousService;
        joinMailingListWindow::signupConfirmURL() = previousConfirm;
        delete service;
        delete defaults;
        delete home;
    }

    // Every test starts unanswered, with no queued answer and no recorded requests. The window is
    // created and shown only when the pointer is null. The safe-close timer is switched off so a
    // close started by an earlier test cannot fire, and the page is loaded afresh.
    void SetUp() override
    {
        joinMailingListWindow::setHasInteracted(false);
        service->answer.clear();
        service->scriptRequests.clear();
        if (!window) {
            window = joinMailingListWindow::joinMailingListWindowInstance();
            window->Show();
        }
        ASSERT_TRUE(window);
        window->safeClose().setRunMode(fw::Timer::RunModes::Off);
        reload();
    }

    // Loads the built-in page afresh and waits until its validator exists.
    void reload()
    {
        WebHtmlView& view = *window->HTMLViewer1();
        // The spy is connected before the load starts, so a load that finishes quickly is still
        // caught.
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        window->HTMLViewer1_Open(view);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 30000));
        // loadFinished alone is not enough: the tests call window.signupValidator directly, so
        // they wait until the page's script has defined it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page("typeof window.signupValidator === 'object'").toBool(); }, 30000));
    }

    // Runs a script in the page and returns its result, which the tests use both to drive the form
    // and to read its state.
    QVariant page(const QString& script) { return window->HTMLViewer1()->evaluate(script); }
    QString submitLabel() { return page(QStringLiteral("document.getElementById('webform_submit_button').value")).toString(); }
    QString shownURL() { return window->HTMLViewer1()->url().toString(); }

    // The trailing "true" gives the script a plain result value after the click.
    void signUp(const QString& address)
    {
        page(QStringLiteral("document.getElementById('signup_email').value = '%1';"
                            "document.getElementById('webform_submit_button').click(); true")
                 .arg(address));
    }

    // The safe-close timer fires only when a test advances this clock.
    fw::ManualClock clock;
    static inline testsupport::TempHome* home = nullptr;
    static inline testsupport::StandardDefaultsScope* defaults = nullptr;
    static inline standInService* service = nullptr;
    static inline signupService previousService;
    static inline QString previousConfirm;
    // Clears itself when the window is destroyed; the closing tests wait for that, and SetUp uses
    // it to decide whether to build a new window.
    static inline QPointer<joinMailingListWindow> window;
};

// The page area is 500 by 226 below the title bar. With a content origin at y 28, for example, the
// minimum size is 500 by 254. The page runs under the service's origin so that the script answer
// loads from the same origin.
TEST_F(MailingListWindow, HasItsFormAndThePageUnderTheServicesOrigin)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Join the Kelvane Mailing List"));
    const int chrome = window->contentOrigin().y();
    EXPECT_EQ(window->minimumSize(), QSize(500, 226 + chrome));
    EXPECT_EQ(window->HTMLViewer1()->geometry(), QRect(0, chrome, 500, 226));
    EXPECT_EQ(window->closeAnimation()->objectName(), QStringLiteral("closeAnimation"));
    EXPECT_EQ(window->safeClose().Period(), 1);
    // Never a file origin: the service's answer runs in the page.
    EXPECT_EQ(page(QStringLiteral("location.origin")).toString(), service->service().origin);
    // A synchronous request for a local file; whether it throws or returns empty text, the
    // function yields false.
    const QVariant fileRead = page(QStringLiteral(
        "(function () { var request = new XMLHttpRequest(); request.open('GET', 'file:///etc/hostname', false);"
        " try { request.send(); return request.responseText.length > 0; } catch (e) { return false; } })()"));
    EXPECT_EQ(fileRead, QVariant(false));
    EXPECT_EQ(page(QStringLiteral("document.getElementById('ema_signup_form').action")).toString(), service->action());
    // The simulated Mac is later than 10.12: no background of the page's own.
    EXPECT_FALSE(window->currentPage.contains(QStringLiteral("#ECECEC")));
    EXPECT_FALSE(window->HTMLViewer1()->drawsBackground());
}

// Each address goes straight to the CancelLoad handler. The don't-ask-again address cancels,
// records the answer and starts the close, even written in other letter case. The later and close
// addresses cancel and close without an answer. The confirmation address loads normally but
// records the answer. An extra path or query means no match, and the page simply loads.
TEST_F(MailingListWindow, TheNavigationWatchTurnsTheSpecialAddressesIntoActions)
{
    struct Case {
        QString url;
        bool cancelled;
        bool answered;
        bool closes;
    };
    const QString confirm = joinMailingListWindow::signupConfirmURL();
    const Case cases[] = {
        {signupPage::kDontAskAgainAddress, true, true, true},
        {QStringLiteral("HTTPS://Dont-Ask-Again.INVALID/"), true, true, true},
        {signupPage::kLaterAddress, true, false, true},
        {signupPage::kCloseAddress, true, false, true},
        {confirm, false, true, false},
        {confirm.toUpper(), false, true, false},
        {signupPage::kLaterAddress + QStringLiteral("again"), false, false, false},
        {signupPage::kCloseAddress + QStringLiteral("?x=1"), false, false, false},
        {QStringLiteral("https://www.example.com/"), false, false, false},
    };
    DetailedLogging detailed(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Reset for every row, so each expectation reflects only that row's address.
        joinMailingListWindow::setHasInteracted(false);
        window->safeClose().setRunMode(fw::Timer::RunModes::Off);
        LogLines log;
        EXPECT_EQ(window->HTMLViewer1_CancelLoad(*window->HTMLViewer1(), c.url), c.cancelled);
        EXPECT_EQ(joinMailingListWindow::hasInteracted(), c.answered);
        // A close is seen as the safe-close timer being switched to single-shot.
        EXPECT_EQ(window->safeClose().RunMode() == fw::Timer::RunModes::Single, c.closes);
        // Every address, matched or not, writes exactly one line with the address in quotes.
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("joinMailingListWindow.HTMLViewer1.CancelLoad \"%1\".").arg(c.url)});
    }
    // Switched off so the last closing row does not carry over into the next test.
    window->safeClose().setRunMode(fw::Timer::RunModes::Off);
}

// The handler is wrapped so that each address is recorded and then passed to the original watch,
// which keeps its behaviour. Clicks on the page's own links must reach the watch as the special
// addresses and trigger the same actions as in the test above.
TEST_F(MailingListWindow, ThePagesLinksReachTheWatchAsItsAddresses)
{
    std::vector<QString> seen;
    WebHtmlView& view = *window->HTMLViewer1();
    auto watch = view.CancelLoadHandler;
    view.CancelLoadHandler = [&seen, &watch](const QString& url) {
        seen.push_back(url);
        return watch(url);
    };
    // The link is found by an href containing "Later".
    page(QStringLiteral("document.querySelector('a[href*=Later]').click(); true"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->safeClose().RunMode() == fw::Timer::RunModes::Single; }, 10000));
    EXPECT_FALSE(joinMailingListWindow::hasInteracted());
    window->safeClose().setRunMode(fw::Timer::RunModes::Off);
    page(QStringLiteral("document.getElementById('dama').querySelector('a').click(); true"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->safeClose().RunMode() == fw::Timer::RunModes::Single; }, 10000));
    EXPECT_TRUE(joinMailingListWindow::hasInteracted());
    window->safeClose().setRunMode(fw::Timer::RunModes::Off);
    // A press on a link button beside its caption signs nobody up.
    page(QStringLiteral("document.getElementById('signup_email').value = 'someone@example.com';"
                        "document.getElementById('dama').click(); document.querySelectorAll('button')[1].click(); true"));
    // A fixed wait, because the check is that no request arrives at all.
    QTest::qWait(300);
    EXPECT_TRUE(service->scriptRequests.isEmpty());
    EXPECT_EQ(submitLabel(), QStringLiteral("Sign-Up"));
    // The original handler is put back before the end, because the wrapper refers to local
    // variables.
    view.CancelLoadHandler = watch;
    // Exactly two addresses, in click order; the button clicks produced no navigation.
    EXPECT_EQ(seen, (std::vector<QString>{signupPage::kLaterAddress, signupPage::kDontAskAgainAddress}));
    // The cancelled navigations left the page where it was.
    EXPECT_EQ(page(QStringLiteral("typeof window.signupValidator")).toString(), QStringLiteral("object"));
}

// The form is sent as a script load whose path starts with the account and a jsonp_callback_ name.
// The fields follow in reverse form order: first the empty robot field, then the address with + as
// %2B and @ as %40, then utf8.
TEST_F(MailingListWindow, SendsTheFormsFieldsLastToFirstAsAScriptLoad)
{
    service->answer = R"({"success": true, "result": {"has_redirect": false, "single_opt_in": true}})";
    signUp(QStringLiteral("someone+list@example.com"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->scriptRequests.size() == 1; }, 10000));
    const QString request = QString::fromUtf8(service->scriptRequests.first());
    const QString prefix = QStringLiteral("/signups/subscribe/%1.json?callback=jsonp_callback_").arg(standInService::kAccount);
    ASSERT_TRUE(request.startsWith(prefix)) << request.toStdString();
    // The first '&' ends the callback parameter, so everything after it is form fields.
    const QString fields = request.mid(request.indexOf(QLatin1Char('&')) + 1);
    EXPECT_EQ(fields, QStringLiteral("%1=&signup[email]=someone%2Blist%40example.com&utf8=%E2%9C%93").arg(standInService::kRobotField));
    ASSERT_TRUE(QTest::qWaitFor([&] { return submitLabel() == QStringLiteral("Thank you!"); }, 10000));
}

// The page is reloaded for each row so that an earlier outcome has not disabled or replaced the
// form. None of these four answers records the user as answered; only a redirect to the
// confirmation page does, as the next test shows.
TEST_F(MailingListWindow, HandlesEachKindOfAnswer)
{
    struct Case {
        const char* name;
        QByteArray answer;
        bool answered;
        QString check;  // a script that answers true once the page shows the outcome
    };
    const QString confirm = joinMailingListWindow::signupConfirmURL();
    const Case cases[] = {
        {"single opt-in", R"({"success": true, "result": {"single_opt_in": true, "confirmation_html": "<p>x</p>"}})", false,
         QStringLiteral("document.getElementById('webform_submit_button').value === 'Thank you!'"
                        " && document.getElementById('signup_email').disabled && document.getElementById('dama').disabled")},
        {"no confirmation text", R"({"success": true, "result": {"single_opt_in": false}})", false,
         QStringLiteral("document.getElementById('webform_submit_button').value === 'Thank you!'")},
        {"confirmation text", R"({"success": true, "result": {"single_opt_in": false, "confirmation_html": "<p id='sent'>Check your mailbox</p>"}})",
         false,
         QStringLiteral("!!document.getElementById('sent') && !document.getElementById('dama')"
                        " && !document.getElementById('signup_email')")},
        {"no answer", QByteArray(), false,
         QStringLiteral("document.getElementById('webform_submit_button').value === 'Sending...'"
                        " && document.getElementById('webform_submit_button').disabled")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        joinMailingListWindow::setHasInteracted(false);
        reload();
        service->answer = c.answer;
        service->scriptRequests.clear();
        signUp(QStringLiteral("someone@example.com"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return service->scriptRequests.size() == 1; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page(c.check).toBool(); }, 10000));
        EXPECT_EQ(joinMailingListWindow::hasInteracted(), c.answered);
    }
}

// The answer redirects to the confirmation address. The page navigates there, the watch lets it
// load and records the answer, and the window stays open to show the page.
TEST_F(MailingListWindow, ARedirectToTheConfirmationPageRecordsTheAnswer)
{
    const QString confirm = joinMailingListWindow::signupConfirmURL();
    service->answer = QStringLiteral(R"({"success": true, "result": {"has_redirect": true, "redirect": "%1"}})")
                          .arg(confirm)
                          .toUtf8();
    signUp(QStringLiteral("someone@example.com"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownURL() == confirm; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page(QStringLiteral("document.body ? document.body.textContent : ''")).toString() == QStringLiteral("Welcome aboard"); },
        10000));
    EXPECT_TRUE(joinMailingListWindow::hasInteracted());
    EXPECT_TRUE(window->isVisible());
}

// An unsuccessful answer makes the page fall back to a top-level request to the form action
// without .json, carrying the same fields in the same order. The server answers that with its 404
// page, and the user stays unanswered.
TEST_F(MailingListWindow, AFailedSignUpShowsTheServicesOwnPage)
{
    service->answer = R"({"success": false, "result": {}})";
    const QByteArray fallback = QStringLiteral("/signups/subscribe/%1?callback=jsonp_callback_").arg(standInService::kAccount).toUtf8();
    // Scans every request the server received, since the fallback is not a script load and is not
    // recorded in scriptRequests.
    const auto fallbackRequest = [&]() -> QByteArray {
        for (const testsupport::LocalHttpServer::Request& request : service->server.requests) {
            if (request.path.startsWith(fallback))
                return request.path;
        }
        return {};
    };
    signUp(QStringLiteral("someone@example.com"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fallbackRequest().isEmpty(); }, 10000));
    EXPECT_TRUE(fallbackRequest().endsWith(
        QByteArray("&") + standInService::kRobotField + "=&signup[email]=someone%40example.com&utf8=%E2%9C%93"))
        << fallbackRequest().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownURL().startsWith(service->action() + QStringLiteral("?callback=")); }, 10000));
    EXPECT_FALSE(joinMailingListWindow::hasInteracted());
}

TEST_F(MailingListWindow, TheValidatorAsksForAnAddressBeforeSending)
{
    signUp(QString());
    EXPECT_EQ(submitLabel(), QStringLiteral("\u2191 You forgot some required fields"));
    EXPECT_TRUE(page(QStringLiteral("document.getElementById('webform_submit_button').disabled")).toBool());
    EXPECT_EQ(page(QStringLiteral("document.getElementById('signup_email').placeholder")).toString(),
              QStringLiteral("This field is required"));
    EXPECT_EQ(page(QStringLiteral("document.getElementById('ema_signup_form').className")).toString(), QStringLiteral(" mimi_invalid"));
    EXPECT_TRUE(service->scriptRequests.isEmpty());
    // Typing a valid address enables the button again.
    page(QStringLiteral("var f = document.getElementById('signup_email'); f.value = 'a@b.c';"
                        "f.dispatchEvent(new KeyboardEvent('keyup')); true"));
    EXPECT_EQ(submitLabel(), QStringLiteral("Subscribe"));
    EXPECT_FALSE(page(QStringLiteral("document.getElementById('webform_submit_button').disabled")).toBool());

    struct Case {
        const char* value;
        bool valid;
    };
    const Case cases[] = {{"a@b.c", true},     {"name@example.com", true}, {"x a@b.c y", true}, {"a@b", false},
                          {"@b.c", false},     {"a@.c", false},            {"a.b@c", false},    {"a@b.", false},
                          {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(page(QStringLiteral("document.getElementById('signup_email').value = '%1'; window.signupValidator.validate()")
                           .arg(QString::fromLatin1(c.value)))
                      .toBool(),
                  c.valid);
    }
}

// The theme is toggled only when it differs from the wanted one. The test then waits until the
// page's computed text colour follows it, and pauses 300 ms before grabbing. It ends in light so
// the tests after it see the usual appearance.
TEST_F(MailingListWindow, Screenshots)
{
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    // The page follows a change of the window's appearance without a reload.
    for (const bool dark : {false, true}) {
        if (dark != KIV::isDark(*window))
            KIV::toggleTheme(*window);
        const QString textColour = dark ? QStringLiteral("rgb(238, 238, 238)") : QStringLiteral("rgb(0, 0, 0)");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page(QStringLiteral("getComputedStyle(document.body).color")).toString() == textColour; }, 5000));
        QTest::qWait(300);
        const QString name = dark ? QStringLiteral("/mailingListDark.png") : QStringLiteral("/mailingListLight.png");
        EXPECT_TRUE(window->grab().save(folder + name));
    }
    if (KIV::isDark(*window))
        KIV::toggleTheme(*window);
}

// The last two close the window.
TEST_F(MailingListWindow, ClosesThroughTheSafeCloseTimerAndTheFade)
{
    // With a period of 1, one tick fires the timer. The window still exists and is visible because
    // the fade runs first, and 400 further ticks let the fade finish and destroy the window, which
    // clears the QPointer.
    window->safeClose().setRunMode(fw::Timer::RunModes::Single);
    clock.advance(1);
    // The fade runs first.
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    clock.advance(400);
    EXPECT_TRUE(QTest::qWaitFor([] { return !window; }, 5000));
}

TEST_F(MailingListWindow, EscapeInTheAddressFieldClosesTheWindow)
{
    page(QStringLiteral("document.getElementById('signup_email').focus(); true"));
    // The web view may hand its key input to a focus proxy widget; keys are sent there when one
    // exists.
    QWidget* keys = window->HTMLViewer1()->focusProxy() ? window->HTMLViewer1()->focusProxy() : window->HTMLViewer1();
    // Other keys reach the page.
    QTest::keyClicks(keys, QStringLiteral("ab"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page(QStringLiteral("document.getElementById('signup_email').value")).toString() == QStringLiteral("ab"); },
        5000));
    // Escape must close the window rather than reach the field the way the letters did.
    QTest::keyClick(keys, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The timer and the fade only move when this clock is advanced, so every poll advances
            // it by 50.
            clock.advance(50);
            return !window;
        },
        5000));
}

}
