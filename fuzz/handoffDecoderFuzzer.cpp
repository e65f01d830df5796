// The message a second Nocturo (or any program of the same user) sends to the running one
// over the document hand-off socket. A complete message must give absolute paths only,
// never take more bytes than it was given, and encode again to the same request.
#include "FuzzSupport.h"
#include "app/DocumentHandoff.h"

#include <QDir>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytes(data, size);
    const handoff::DecodedRequest request = handoff::decodeRequest(bytes);
    if (request.status != handoff::DecodedRequest::Status::Complete)
        return 0;
    if (request.consumed > bytes.size() || request.consumed < 8)
        std::abort();
    for (const QString& path : request.paths) {
        if (!QDir::isAbsolutePath(path) || path.contains(QChar(0)))
            std::abort();
    }
    if (request.reopen != (request.paths.isEmpty() && request.droppedPaths == 0))
        std::abort();
    if (request.paths.isEmpty())
        return 0;
    const handoff::DecodedRequest again = handoff::decodeRequest(handoff::encodeRequest(request.paths));
    if (again.status != handoff::DecodedRequest::Status::Complete || again.paths != request.paths
        || again.droppedPaths != 0)
        std::abort();
    return 0;
}
