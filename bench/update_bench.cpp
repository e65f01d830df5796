// The archive fingerprint over a 200 MiB file, beside a plain read of the same file in
// the same pieces: the HMAC should cost little beyond the read, and the memory the
// process holds should not grow with the file (the "max_rss_MiB" counter).
#include "update/UpdateCrypto.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr qint64 kArchiveSize = 200LL * 1024 * 1024;

const QString& archivePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("archive.pkg"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (qint64 written = 0; written < kArchiveSize; written += block.size()) {
            for (qsizetype i = 0; i < block.size(); i += 4096)
                block[i] = static_cast<char>(written / 4096 + i);
            out.write(block);
        }
        return file;
    }();
    return path;
}

double maxRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_plainRead(benchmark::State& state)
{
    const QString path = archivePath();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        qint64 total = 0;
        while (const qint64 read = file.read(buffer.data(), buffer.size()))
            total += read;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kArchiveSize);
    state.counters["max_rss_MiB"] = maxRssMiB();
}
BENCHMARK(BM_plainRead)->Unit(benchmark::kMillisecond);

void BM_archiveFingerprint(benchmark::State& state)
{
    const QString path = archivePath();
    updateCrypto::setFingerprintKey("Kelvane.Nocturo.archive-fingerprint.v1+2026/ok");
    for (auto _ : state) {
        QString fingerprint, error;
        updateCrypto::fileFingerprint(path, fingerprint, error);
        benchmark::DoNotOptimize(fingerprint);
    }
    state.SetBytesProcessed(state.iterations() * kArchiveSize);
    state.counters["max_rss_MiB"] = maxRssMiB();
}
BENCHMARK(BM_archiveFingerprint)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
