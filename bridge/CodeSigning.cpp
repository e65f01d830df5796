/*
 * Holds one process-wide provider in a function-local static; copySigningInformation calls it when
 * set, else reports no signing information.
 */
#include "bridge/CodeSigning.h"

namespace ns {

namespace {
SigningInformationProvider& provider()
{
    static SigningInformationProvider p;
    return p;
}
}

std::optional<SigningInformation> copySigningInformation()
{
    if (provider())
        return provider()();
    return std::nullopt;
}

void setSigningInformationProvider(SigningInformationProvider p)
{
    provider() = std::move(p);
}

}
