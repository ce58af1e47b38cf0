#include "Connection/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QStringDecoder>
#include <QThread>

#include <functional>
#include <memory>

namespace QuorvelKit {

namespace {

// The one thread on which QtKeychain jobs are made, run and deleted.
class KeychainThread {
public:
    static KeychainThread& shared()
    {
        static KeychainThread instance;
        return instance;
    }

    // Runs `body` on the worker; it makes one job, and the promise is
    // finished when the job is.
    template <typename T>
    QFuture<T> run(std::function<QKeychain::Job*(std::shared_ptr<QPromise<T>>)> body)
    {
        Q_ASSERT(QThread::currentThread() != m_thread.get());
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        QMetaObject::invokeMethod(m_context.get(), [body = std::move(body), promise] {
            QKeychain::Job* job = body(promise);
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            job->start();
        }, Qt::QueuedConnection);
        return future;
    }

private:
    KeychainThread()
        : m_thread(std::make_unique<QThread>()), m_context(std::make_unique<QObject>())
    {
        m_thread->setObjectName(QStringLiteral("keychain"));
        m_context->moveToThread(m_thread.get());
        m_thread->start();
    }

    ~KeychainThread()
    {
        m_thread->quit();
        m_thread->wait();
        // Safe once its thread has finished.
        m_context.reset();
    }

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context;
};

} // namespace

std::optional<QString> Keychain::read(const QString& key) const
{
    const QString service = this->service;
    QFuture<std::optional<QByteArray>> future =
        KeychainThread::shared().run<std::optional<QByteArray>>([service, key](auto promise) {
            auto* job = new QKeychain::ReadPasswordJob(service);
            job->setKey(key);
            QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* finished) {
                auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
                if (read->error() == QKeychain::NoError) promise->addResult(std::optional(read->binaryData()));
                else promise->addResult(std::optional<QByteArray>());
                promise->finish();
            });
            return job;
        });
    future.waitForFinished();
    if (future.resultCount() == 0) return std::nullopt;
    const std::optional<QByteArray> bytes = future.result();
    if (!bytes) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(*bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

void Keychain::write(const QString& value, const QString& key) const
{
    const QString service = this->service;
    QFuture<void> future = KeychainThread::shared().run<void>([service, key, value](auto promise) {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job*) { promise->finish(); });
        return job;
    });
    future.waitForFinished();
}

void Keychain::delete_(const QString& key) const
{
    const QString service = this->service;
    QFuture<void> future = KeychainThread::shared().run<void>([service, key](auto promise) {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job*) { promise->finish(); });
        return job;
    });
    future.waitForFinished();
}

} // namespace QuorvelKit
