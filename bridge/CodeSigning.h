#pragma once
// The code signature of the running program, in place of the Security framework. Linux
// executables carry no such signature, so by default there is none; tests install a
// provider to reach the signed paths.
#include <QString>
#include <functional>
#include <optional>

namespace ns {

struct SigningInformation {
    // Whether the information holds certificates; the leaf's short description if so.
    bool hasCertificates = false;
    QString leafCertificateSummary;
};

// The signing information of the running program's code object; nothing when the code
// object or its information cannot be obtained.
std::optional<SigningInformation> copySigningInformation();

using SigningInformationProvider = std::function<std::optional<SigningInformation>()>;
// An empty function puts the default (no signature) back.
void setSigningInformationProvider(SigningInformationProvider provider);

}
