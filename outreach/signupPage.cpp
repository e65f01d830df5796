/*
 * Builds the sign-up page shown in the mailing-list window, and the script that restyles it once
 * loaded. signupService reads the service host, account and anti-robot field once from the main
 * bundle's Info.plist and checks the form of each. When the service is not configured, it points
 * both the form and the page origin at an ".invalid" host that nothing reaches. text fills the
 * template's placeholders from the service and the fixed action links. adjusted sets the page's
 * colours for the OS version and for a dark or light appearance chosen in advance, and
 * appearanceScript switches that choice later in a loaded page; it works only on text that
 * adjusted has rewritten.
 */
#include "outreach/signupPage.h"

#include "bridge/HostValue.h"
#include "bridge/nsSystem.h"
#include "kit/KIVSystem.h"

#include <QRegularExpression>

namespace {

// The page, as one text: %ACTION%, %ROBOT% and the link addresses are filled in by text().
// Its script is the service's sign-up validator: it checks the address and sends the
// form as a script load with a callback (JSONP), so sending never navigates the page.
const char* const kSignupPageTemplate = R"SIGNUP(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="color-scheme" content="dark light">
<style type="text/css">
html { font-family: -apple-system, "Helvetica Neue", sans-serif; margin: 0; font-size: 13px; background-color: #ECECEC; }
body { font-family: -apple-system, "Helvetica Neue", sans-serif; margin: 20px; font-size: 13px; }
input { font-family: -apple-system, "Helvetica Neue", sans-serif; font-size: 13px; min-width: 80px; }
input[type="text"] { width: 250px; margin-left: 12px; min-width: 80px; }
input[type="submit"], button { -webkit-appearance: button; font-family: -apple-system, "Helvetica Neue", sans-serif; font-size: 13px; height: 21px; padding-left: 14px; padding-right: 14px; min-width: 80px; vertical-align: top; }
button > a { display: inline-block; margin: 0 -14px; padding: 0 14px; }
a { text-decoration: none; color: unset; cursor: default; }
a:hover { cursor: default; }
form { margin-left: 0; margin-top: 0; }
h4 { margin-bottom: 12px; font-size: 15px; }
@media (prefers-color-scheme: dark) {
html, body { color: #eee; }
input[type="text"] { color: #eee; background-color: #121212; }
}
.center { text-align: center; }
</style>
</head>
<body>
<h4>Join the Kelvane mailing list</h4>
<p>Subscribe to our mailing list, and be informed of new Mac applications, updates and promotions, right in your mailbox.</p>
<form action="%ACTION%" accept-charset="UTF-8" class="" id="ema_signup_form" method="post" name="signup_form" target="_blank">
<input name="utf8" type="hidden" value="&#x2713;">
<div class="mimi_field required"><label for="signup_email">e-mail address: </label><input id="signup_email" name="signup[email]" type="text" value="" placeholder="you@example.com" data-required-field="This field is required"></div>
<div style="height: 0; overflow: hidden; background-color: white; font-size: 1px;"><input type="text" %ROBOT%value="" tabindex="-1" autocomplete="off" style="width: 1px; height: 1px; min-width: 1px; border: 0; margin: 0; font-size: 1px;"><input type="checkbox" name="beacon" class="checkbox" tabindex="-1"></div>
<table style="width: 460px; border: 0; display: block; position: absolute; bottom: 20px; box-sizing: border-box;" cellpadding="0" cellspacing="0" border="0">
<tr>
<td style="width: 230px;"><button id="dama" type="button"><a href="%DONT_ASK%">Don't Ask Me Again</a></button></td>
<td style="width: 230px;" align="right"><button type="button"><a href="%LATER%">Later</a></button> <input class="submit" id="webform_submit_button" type="submit" value="Sign-Up" data-default-text="Subscribe" data-submitting-text="Sending..." data-invalid-text="&#x2191; You forgot some required fields" data-choose-list="&#x2191; Choose a list" data-thanks="Thank you!"></td>
</tr>
</table>
</form>
<script type="text/javascript">
(function () {
  function isTextInput(input) {
    var tag = input.tagName.toLowerCase();
    var type = (input.type || "").toLowerCase();
    return tag === "textarea" || (tag === "input" && (type === "text" || type === "email"));
  }

  function SignupValidator(form) {
    this.form = form;
    this.submit = document.getElementById("webform_submit_button");
    this.callbackName = "jsonp_callback_" + Math.round(100000 * Math.random());
    this.emailPattern = /.+@.+\..+/;
    this.revalidating = false;
    var validator = this;
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      validator.onSubmit();
    });
  }

  SignupValidator.prototype.isEmailField = function (input) {
    return input.id === "signup_email" || input.name === "signup[email]";
  };

  SignupValidator.prototype.requiredBlocks = function () {
    return Array.prototype.slice.call(this.form.querySelectorAll(".mimi_field.required"));
  };

  SignupValidator.prototype.onSubmit = function () {
    if (this.validate())
      this.send();
    else
      this.installRevalidation();
  };

  // One required block: ticked boxes for groups and age checks, a choice for lists,
  // text for text fields (an address for the e-mail field).
  SignupValidator.prototype.validateBlock = function (block) {
    var ticks = block.querySelectorAll("input[type=checkbox], input[type=radio]");
    if (ticks.length > 0) {
      for (var t = 0; t < ticks.length; t++) {
        if (ticks[t].checked)
          return true;
      }
      return false;
    }
    var lists = block.querySelectorAll("select");
    if (lists.length > 0) {
      for (var l = 0; l < lists.length; l++) {
        if (!lists[l].value)
          return false;
      }
      return true;
    }
    var valid = true;
    var inputs = block.querySelectorAll("input, textarea");
    for (var i = 0; i < inputs.length; i++) {
      var input = inputs[i];
      if (!isTextInput(input))
        continue;
      var passes = this.isEmailField(input) ? this.emailPattern.test(input.value) : input.value.length > 0;
      if (passes) {
        input.className = "required";
        input.placeholder = "";
      } else {
        input.className = "required invalid";
        input.placeholder = input.getAttribute("data-required-field") || "";
        valid = false;
      }
    }
    return valid;
  };

  SignupValidator.prototype.validate = function () {
    var valid = true;
    var blocks = this.requiredBlocks();
    for (var b = 0; b < blocks.length; b++) {
      if (!this.validateBlock(blocks[b]))
        valid = false;
    }
    this.showResult(valid);
    return valid;
  };

  SignupValidator.prototype.showResult = function (valid) {
    var classes = this.form.className.replace(/\s*\bmimi_invalid\b/g, "");
    this.form.className = valid ? classes : classes + " mimi_invalid";
    this.submit.value = this.submit.getAttribute(valid ? "data-default-text" : "data-invalid-text");
    this.submit.disabled = !valid;
    this.submit.className = valid ? "submit" : "disabled";
  };

  SignupValidator.prototype.installRevalidation = function () {
    if (this.revalidating)
      return;
    this.revalidating = true;
    var validator = this;
    this.requiredBlocks().forEach(function (block) {
      Array.prototype.forEach.call(block.querySelectorAll("input, select, textarea"), function (input) {
        if (isTextInput(input)) {
          var check = function () {
            var due = validator.isEmailField(input) ? validator.emailPattern.test(input.value) : input.value.length === 1;
            if (due)
              validator.validate();
          };
          input.addEventListener("keyup", check);
          input.addEventListener("change", check);
        } else {
          input.addEventListener("change", function () { validator.validate(); });
        }
      });
    });
  };

  // The form's named elements, last to first, as name=value with the value encoded.
  SignupValidator.prototype.fields = function () {
    var pairs = [];
    var add = function (name, value) { pairs.push(name + "=" + encodeURIComponent(value)); };
    var elements = this.form.elements;
    for (var e = elements.length - 1; e >= 0; e--) {
      var element = elements[e];
      if (!element.name)
        continue;
      var tag = element.tagName.toLowerCase();
      var type = (element.type || "").toLowerCase();
      if (tag === "input") {
        if (type === "file")
          continue;
        if ((type === "checkbox" || type === "radio") && !element.checked)
          continue;
        add(element.name, element.value);
      } else if (tag === "textarea") {
        add(element.name, element.value);
      } else if (tag === "select") {
        if (type === "select-one") {
          add(element.name, element.value);
        } else {
          for (var o = element.options.length - 1; o >= 0; o--) {
            if (element.options[o].selected)
              add(element.name, element.options[o].value);
          }
        }
      } else if (tag === "button" && (type === "reset" || type === "submit" || type === "button")) {
        add(element.name, element.value);
      }
    }
    return pairs.join("&");
  };

  SignupValidator.prototype.send = function () {
    this.form.className += " mimi_submitting";
    this.submit.value = this.submit.getAttribute("data-submitting-text");
    this.submit.disabled = true;
    this.submit.className = "disabled";
    var validator = this;
    var script = document.createElement("script");
    window[this.callbackName] = function (answer) {
      if (script.parentNode)
        script.parentNode.removeChild(script);
      validator.handleAnswer(answer);
    };
    script.src = this.form.action + ".json?callback=" + this.callbackName + "&" + this.fields();
    document.body.appendChild(script);
  };

  SignupValidator.prototype.handleAnswer = function (answer) {
    var result = (answer && answer.result) || {};
    if (!answer || !answer.success) {
      window.top.location.href = this.form.action + "?callback=" + this.callbackName + "&" + this.fields();
    } else if (result.has_redirect) {
      window.top.location.href = result.redirect;
    } else if (result.single_opt_in || !result.confirmation_html) {
      Array.prototype.forEach.call(this.form.querySelectorAll("input, select, textarea, button"), function (element) {
        element.disabled = true;
      });
      this.submit.value = this.submit.getAttribute("data-thanks");
    } else {
      Array.prototype.forEach.call(this.form.querySelectorAll(".mimi_field"), function (block) {
        block.style.display = "none";
      });
      var content = this.form.querySelector("fieldset") || this.form;
      content.innerHTML = result.confirmation_html;
    }
  };

  document.addEventListener("DOMContentLoaded", function () {
    window.signupValidator = new SignupValidator(document.getElementById("ema_signup_form"));
  });
})();
</script>
</body>
</html>
)SIGNUP";

// The page's links, written as a person would type them: no path, partly in capitals.
const char* const kSignupDontAskLink = "https://Dont-Ask-Again.invalid";
// Both action links end in ".invalid". Should a navigation to one of them go ahead, the view stops
// the request before any name lookup.
const char* const kSignupLaterLink = "https://Later.invalid";

// Where nothing answers: requests to ".invalid" hosts are stopped inside the view.
const char* const kSignupNowhereOrigin = "https://mailing-list-service.invalid";

bool signupHostUsable(const QString& host)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    return form.match(host).hasMatch();
}

bool signupHexIdentifier(const QString& text)
{
    // Exactly 32 lowercase hexadecimal digits; capitals, spaces or any other length fail.
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(text).hasMatch();
}

// The trimmed Info.plist text for the key, empty when there is no main bundle.
QString signupInfoText(const QString& key)
{
    ns::Bundle* bundle = ns::Bundle::mainBundle();
    return bundle ? ns::hostValue(bundle->objectForInfoDictionaryKey(key)).toString().trimmed() : QString();
}

}

signupService signupService::fromBundle()
{
    signupService service;
    // Each value is checked on its own. One that fails is logged and left unset, and the others
    // still apply.
    const QString host = signupInfoText(QStringLiteral("KLMailingListServiceHost"));
    const QString account = signupInfoText(QStringLiteral("KLMailingListAccount"));
    const QString robot = signupInfoText(QStringLiteral("KLMailingListRobotField"));
    if (!host.isEmpty() && !signupHostUsable(host))
        KIV::log(QStringLiteral("signupService.fromBundle the service host is no host name: ") + host);
    else if (!host.isEmpty())
        service.origin = QStringLiteral("https://") + host.toLower();
    // An empty account passes and is stored empty; only a non-empty value of the wrong form is
    // refused, and the log leaves the value out.
    if (!account.isEmpty() && !signupHexIdentifier(account))
        KIV::log(QStringLiteral("signupService.fromBundle the account is not 32 hexadecimal digits"));
    else
        service.account = account;
    // The same rule as the account: empty is kept, and a malformed value is logged and dropped.
    if (!robot.isEmpty() && !signupHexIdentifier(robot))
        KIV::log(QStringLiteral("signupService.fromBundle the anti-robot field is not 32 hexadecimal digits"));
    else
        service.robotField = robot;
    return service;
}

signupService& signupService::current()
{
    // Built from the bundle on first use and kept for the run. The returned reference lets callers
    // change it, and later page text and origins follow the change.
    static signupService service = fromBundle();
    return service;
}

QString signupService::action() const
{
    return (configured() ? origin : QString::fromLatin1(kSignupNowhereOrigin)) + QStringLiteral("/signups/subscribe/") +
           account;
}

QUrl signupService::pageOrigin() const
{
    // The trailing slash makes the origin the root of the site, so relative references in the page
    // resolve from "/". WebHtmlView shows the page text at this address instead of a file URL.
    return QUrl((configured() ? origin : QString::fromLatin1(kSignupNowhereOrigin)) + QLatin1Char('/'));
}

namespace signupPage {

QString text(const signupService& service)
{
    QString page = QString::fromUtf8(kSignupPageTemplate);
    // Escaped because the value lands inside the form's action attribute.
    page.replace(QStringLiteral("%ACTION%"), service.action().toHtmlEscaped());
    // The template puts %ROBOT% directly before value=. With an empty field the hidden input has
    // no name, and the script's fields() skips it, so it is never sent. With a field set, the
    // input becomes name="<field>" value="" and its empty value goes out with the form.
    page.replace(QStringLiteral("%ROBOT%"), service.robotField.isEmpty()
                                                ? QString()
                                                : QStringLiteral("name=\"%1\" ").arg(service.robotField.toHtmlEscaped()));
    // The link addresses go in as written. The view reports them to the window as the engine
    // normalised them, and the window compares that form with its own constants.
    page.replace(QStringLiteral("%DONT_ASK%"), QString::fromLatin1(kSignupDontAskLink));
    page.replace(QStringLiteral("%LATER%"), QString::fromLatin1(kSignupLaterLink));
    // The page's two non-ASCII characters are written as references above; as text:
    page.replace(QStringLiteral("&#x2713;"), QStringLiteral("\u2713"));
    page.replace(QStringLiteral("&#x2191;"), QStringLiteral("\u2191"));
    return page;
}

QString adjusted(QString page, bool atLeastSierra, bool dark)
{
    // From 10.12 on, the page's own grey background is removed so that the window's background
    // shows through; the window also turns off the view's background. On older systems the links
    // get black text instead of an unset colour.
    if (atLeastSierra)
        page.replace(QStringLiteral("; background-color: #ECECEC"), QString());
    else
        page.replace(QStringLiteral("; color: unset"), QStringLiteral("; color: black"));
    // Takes the dark block away from the system preference: "@media all" always applies it and
    // "@media not all" never does, so the page follows the window's appearance. With dark false,
    // the light text colours of the base rules stand.
    page.replace(QStringLiteral("@media (prefers-color-scheme: dark)"),
                 dark ? QStringLiteral("@media all") : QStringLiteral("@media not all"));
    // The color-scheme meta names one scheme only, so the engine draws form controls and defaults
    // in that scheme alone.
    page.replace(QStringLiteral("<meta name=\"color-scheme\" content=\"dark light\">"),
                 dark ? QStringLiteral("<meta name=\"color-scheme\" content=\"dark\">")
                      : QStringLiteral("<meta name=\"color-scheme\" content=\"light\">"));
    return page;
}

QString appearanceScript(bool dark)
{
    // Rewrites the first "@media all {" or "@media not all {" in the page's first style element to
    // the one for dark, and sets the color-scheme meta to match. On text that adjusted has not
    // rewritten, the regular expression finds nothing and only the meta changes. The doubled
    // backslash leaves a single one in the script, which escapes the brace.
    return QStringLiteral("(function (dark) {"
                          " var style = document.querySelector('style');"
                          " if (style) style.textContent = style.textContent.replace(/@media (not )?all \\{/,"
                          " dark ? '@media all {' : '@media not all {');"
                          " var scheme = document.querySelector('meta[name=\"color-scheme\"]');"
                          " if (scheme) scheme.content = dark ? 'dark' : 'light';"
                          " })(%1);")
        .arg(dark ? QStringLiteral("true") : QStringLiteral("false"));
}

}
