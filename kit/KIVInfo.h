#pragma once
// What the application is and where and on what it runs. Each takes the application
// object first; only the version operations read it.
#include "kit/ApplicationInfo.h"

#include <QString>

namespace KIV {

// The signing state: 0 not yet determined, 1 not signed (or unreadable), 2 signed.
inline int misCodeSigned = 0;

// The running application's name without its first ".debug" (letter case ignored).
QString infoLocalizedAppName(const kit::ApplicationInfo& app);
// "1.5.0 (130)" from the short version text and the build; without a short text
// "1.5 (130)", the patch only when above 0.
QString infoVersionString(const kit::ApplicationInfo& app);
// The build number, or the major version when the build is 0.
float infoBuildVersion(const kit::ApplicationInfo& app);
QString infoBundleIdentifier(const kit::ApplicationInfo& app);
// The main bundle's path: the root of the relocatable tree.
QString infoApplicationPath(const kit::ApplicationInfo& app);
// "Version 14.5 (Build 23F79)".
QString infoOSVersion(const kit::ApplicationInfo& app);
QString infoComputerName(const kit::ApplicationInfo& app);
// The bundle's "KLVBPublisherName", "KLVBPublisherURL", "KLVBPublisherSupportEmail" and
// "KLVBProductURL"; empty when absent.
QString infoPublisherName(const kit::ApplicationInfo& app);
QString infoPublisherURL(const kit::ApplicationInfo& app);
QString infoPublisherSupportEmail(const kit::ApplicationInfo& app);
QString infoProductURL(const kit::ApplicationInfo& app);
// The signing certificate's short description, or "Not code signed"; checks every call.
QString infoSigningIdentity(const kit::ApplicationInfo& app);
// Checks the signature only while the state is still undetermined.
bool infoIsCodeSigned(const kit::ApplicationInfo& app);
// The running build's architecture ("x86_64" or "Intel 64-Bit" with the display flag),
// with "*t" behind when the process runs translated.
QString infoArchitecture(const kit::ApplicationInfo& app, bool display);
// Whether the executable runs from under "/private/", where a translocated copy lives.
bool isTranslocated(const kit::ApplicationInfo& app);

}
