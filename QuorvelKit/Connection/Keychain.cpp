/*
 * Reads, writes and deletes keyring items by handing QtKeychain jobs to a single worker thread and
 * waiting for their outcome. Each call passes a job factory to KeychainThread::start and gets back
 * a JobOutcome, shared with the worker, so that either side may let go of it first. The
 * synchronous methods block on its condition variable through await, the asynchronous ones suspend
 * on its promise through ended. A read started by lookUpAhead is parked in ReadAhead until a
 * lookUp of the same key takes it, or until a write or removal drops it.
 */
#include "Connection/Keychain.h"

#include "Support/Async.h"

#include <qt6keychain/keychain.h>

#include <QFutureWatcher>
#include <QLibrary>
#include <QPromise>
#include <QStringDecoder>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace QuorvelKit {

namespace {

// What a job ended with; shared by the worker and a waiter that may have
// given up.
struct JobOutcome {
    // Guards the fields below up to the moment done is set. done goes from false to true once, and
    // the worker does not touch error, errorString or data after that.
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
    // Finished by the worker once the fields are set, for asynchronous waiters.
    QPromise<void> promise;
};

// libsecret keeps one connection to the Secret Service, with the session it
// opened, for the whole process. A keyring daemon that was started anew knows
// no such session, and every read and write fails until the connection goes:
// the next job then opens a new one.
void reconnectSecretService()
{
    using Disconnect = void (*)();
    // Looked up once, at run time, so the program needs no link to libsecret; where the library or
    // the symbol is absent the pointer is null and reconnecting does nothing. QLibrary does not
    // unload on destruction, so the pointer outlives the local object.
    static const Disconnect disconnect = [] {
        QLibrary library(QStringLiteral("secret-1"), 0);
        return library.load() ? reinterpret_cast<Disconnect>(library.resolve("secret_service_disconnect")) : nullptr;
    }();
    if (disconnect) disconnect();
}

// The one thread on which QtKeychain jobs are made, run and deleted.
class KeychainThread {
public:
    static KeychainThread& shared()
    {
        static KeychainThread instance;
        return instance;
    }

    // Makes the job `make` gives on the worker and starts it.
    std::shared_ptr<JobOutcome> start(std::function<QKeychain::Job*()> make)
    {
        // A caller on the worker would wait for a job that only its own blocked thread could run.
        Q_ASSERT(QThread::currentThread() != m_thread.get());
        auto outcome = std::make_shared<JobOutcome>();
        outcome->promise.start();
        // The context object lives on the worker, so the queued call runs the factory there and
        // the job is created on the thread that will run it.
        QMetaObject::invokeMethod(
            m_context.get(), [context = m_context.get(), make = std::move(make), outcome] { run(context, make, outcome, true); },
            Qt::QueuedConnection);
        return outcome;
    }

private:
    // On the worker. A job that failed otherwise than for a missing or locked
    // item runs once more over a new connection.
    static void run(QObject* context, std::function<QKeychain::Job*()> make, std::shared_ptr<JobOutcome> outcome,
                    bool mayRetry)
    {
        QKeychain::Job* job = make();
        job->setAutoDelete(true);
        // Without this QtKeychain could be allowed to fall back to plain-text storage when no
        // secure backend is there.
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [context, make, outcome, mayRetry](QKeychain::Job* finished) {
                             // The outcome is not marked done here, so waiters stay asleep through
                             // the second try and see only its result. That try is queued, to
                             // start after this job's handler has returned, and passes false for
                             // mayRetry, so there is no third.
                             if (mayRetry && finished->error() == QKeychain::OtherError) {
                                 reconnectSecretService();
                                 QMetaObject::invokeMethod(
                                     context, [context, make, outcome] { run(context, make, outcome, false); },
                                     Qt::QueuedConnection);
                                 return;
                             }
                             std::lock_guard guard(outcome->lock);
                             outcome->error = finished->error();
                             outcome->errorString = finished->errorString();
                             // The value has to be copied now, since the job deletes itself after
                             // finishing. For write and delete jobs the cast gives null and data
                             // stays empty.
                             if (const auto* read = dynamic_cast<QKeychain::ReadPasswordJob*>(finished))
                                 outcome->data = read->binaryData();
                             outcome->done = true;
                             outcome->finished.notify_all();
                             // Comes after done is set, so a coroutine woken by the future finds
                             // done already true.
                             outcome->promise.finish();
                         });
        job->start();
    }

    KeychainThread()
        : m_thread(std::make_unique<QThread>()), m_context(std::make_unique<QObject>())
    {
        m_thread->setObjectName(QStringLiteral("keychain"));
        // Has to happen before any job is queued, because queued calls run on the thread their
        // context object belongs to.
        m_context->moveToThread(m_thread.get());
        m_thread->start();
    }

    ~KeychainThread()
    {
        // Ends the worker's event loop and waits for the thread, since destroying a QThread that
        // is still running aborts the program.
        m_thread->quit();
        m_thread->wait();
        // Safe once its thread has finished.
        m_context.reset();
    }

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context;
};

// The job's outcome once it ended, or none when `timeout` passed first.
std::optional<JobOutcome*> await(const std::shared_ptr<JobOutcome>& outcome, std::chrono::milliseconds timeout)
{
    // The pointer returned is only valid while the caller holds its shared pointer. It may be read
    // without the lock, as the fields are final once done is true. After a timeout the worker's
    // own reference keeps the outcome alive.
    std::unique_lock guard(outcome->lock);
    if (!outcome->finished.wait_for(guard, timeout, [&] { return outcome->done; })) return std::nullopt;
    return outcome.get();
}

// Waits on the caller's event loop until the job ended (true) or `cancel`
// was cancelled (false). The job goes on either way.
QCoro::Task<bool> ended(std::shared_ptr<JobOutcome> outcome, CancelToken cancel)
{
    Notifier wake;
    QFutureWatcher<void> watcher;
    // Connected before setFuture, so that a job which has already ended still wakes the loop.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &wake, &Notifier::notify);
    // Cancellation may come from another thread, hence the thread-safe notify. The subscription is
    // declared after wake and therefore destroyed before it.
    const CancelToken::Subscription subscription = cancel.onCancel([&wake] { wake.notifyFromAnyThread(); });
    watcher.setFuture(outcome->promise.future());
    for (;;) {
        {
            // done is checked before the cancellation, so a job that has ended counts as ended
            // even if the wait was cancelled meanwhile. The lock is released before the co_await.
            std::lock_guard guard(outcome->lock);
            if (outcome->done) co_return true;
        }
        if (cancel.isCancelled()) co_return false;
        co_await wake.next();
    }
}

QString unavailableReason(const JobOutcome& outcome)
{
    const QString given = outcome.errorString.trimmed();
    if (outcome.error == QKeychain::NoBackendAvailable || outcome.error == QKeychain::NotImplemented)
        return QStringLiteral("No keyring is available.") + (given.isEmpty() ? QString() : u' ' + given);
    return given.isEmpty() ? QStringLiteral("The keyring is locked or did not answer.") : given;
}

[[noreturn]] void throwCancelled()
{
    // Shares the timedOut kind with a passed deadline: in both cases only the wait has stopped,
    // and the job may still change the item.
    throw TokenStoreError(TokenStoreError::Kind::timedOut,
                          QStringLiteral("The wait for the keyring was cancelled."));
}

[[noreturn]] void throwTimedOut(std::chrono::milliseconds timeout)
{
    // Divided as a double to keep fractions: 5000 ms reads as 5 and 1500 ms as 1.5.
    throw TokenStoreError(TokenStoreError::Kind::timedOut,
                          QStringLiteral("The keychain did not answer within %1 seconds.")
                              .arg(double(timeout.count()) / 1000.0));
}

[[noreturn]] void throwFailed(const JobOutcome& outcome)
{
    // Having no backend at all is reported as unavailable, every other error as refused. The
    // backend's own text is preferred to the stock sentences.
    const bool unavailable = outcome.error == QKeychain::NoBackendAvailable
        || outcome.error == QKeychain::NotImplemented;
    QString description = outcome.errorString.trimmed();
    if (description.isEmpty())
        description = unavailable ? QStringLiteral("No keychain is available.")
                                  : QStringLiteral("The keychain refused to keep the sign-in.");
    throw TokenStoreError(unavailable ? TokenStoreError::Kind::unavailable : TokenStoreError::Kind::refused,
                          description);
}

} // namespace

// The read started ahead of its lookUp, until a lookUp takes it or a change drops it.
struct Keychain::ReadAhead {
    std::mutex lock;
    QString key;
    std::shared_ptr<JobOutcome> outcome;

    std::shared_ptr<JobOutcome> take(const QString& wanted)
    {
        std::lock_guard guard(lock);
        // A different key leaves the parked read in place: after a read ahead for "a", a lookUp of
        // "b" starts its own and "a" can still be taken.
        if (!outcome || key != wanted) return nullptr;
        key.clear();
        return std::exchange(outcome, nullptr);
    }
    void drop()
    {
        std::lock_guard guard(lock);
        key.clear();
        outcome.reset();
    }
};

namespace {

std::shared_ptr<JobOutcome> startRead(const QString& service, const QString& key)
{
    return KeychainThread::shared().start([service, key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    });
}

} // namespace

Keychain::Keychain(QString service, std::chrono::milliseconds timeout, std::shared_ptr<Keyring> keyring)
    : service(std::move(service)), timeout(timeout), keyring(std::move(keyring)),
      m_readAhead(std::make_shared<ReadAhead>())
{
}

Keychain::~Keychain() = default;

void Keychain::lookUpAhead(QString key) const
{
    // Replaces a read parked earlier, whatever its key; that job runs on with nobody waiting for
    // it.
    std::shared_ptr<JobOutcome> outcome = startRead(service, key);
    std::lock_guard guard(m_readAhead->lock);
    m_readAhead->key = std::move(key);
    m_readAhead->outcome = std::move(outcome);
}

QCoro::Task<TokenAnswer> Keychain::lookUp(QString key, CancelToken cancel) const
{
    // Taking the read removes it, so it serves one lookUp only. If that wait is cancelled, the
    // next lookUp starts afresh.
    std::shared_ptr<JobOutcome> outcome = m_readAhead->take(key);
    if (!outcome) outcome = startRead(service, key);
    if (!co_await ended(outcome, cancel))
        co_return TokenAnswer::unavailable(QStringLiteral("The wait for the keyring was cancelled."));
    QKeychain::Error error = QKeychain::NoError;
    QByteArray data;
    QString reason;
    {
        // Copies what is needed and lets go of the lock, so that it is not held across the
        // co_await below.
        std::lock_guard guard(outcome->lock);
        error = outcome->error;
        data = outcome->data;
        if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) reason = unavailableReason(*outcome);
    }
    if (error == QKeychain::EntryNotFound) {
        // libsecret reads an unlock prompt its user cancelled as no item at
        // all; the keyring tells whether one is there behind the lock.
        const std::shared_ptr<Keyring> asked = keyring;
        // Members are used again here after a suspension, so the Keychain has to outlive the task.
        // The local copy keeps the keyring alive should the field be replaced during the wait.
        if (asked && co_await asked->holdsLockedItem(service, key)) co_return TokenAnswer::refusedUnlock(refusedUnlockReason());
        co_return TokenAnswer::none();
    }
    if (error != QKeychain::NoError) co_return TokenAnswer::unavailable(reason);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError tells something only
    // afterwards.
    QString text = decoder(data);
    if (decoder.hasError()) co_return TokenAnswer::none();
    co_return TokenAnswer::found(std::move(text));
}

QCoro::Task<void> Keychain::keep(QString value, QString key, CancelToken cancel)
{
    // Dropped before the write is queued, so that a later lookUp does not get the value from
    // before the change.
    m_readAhead->drop();
    // Captures by value because it runs later on the worker, and is kept in a variable because the
    // same write may be started twice.
    const auto write = [service = service, key, value] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        return job;
    };
    auto outcome = KeychainThread::shared().start(write);
    if (!co_await ended(outcome, cancel)) throwCancelled();
    bool failed = false;
    {
        std::lock_guard guard(outcome->lock);
        failed = outcome->error != QKeychain::NoError;
    }
    // A keyring without a default collection (a fresh one) has nowhere to
    // keep the value until one is made.
    const std::shared_ptr<Keyring> asked = keyring;
    // Any failed write asks the keyring, and only an answer of true leads to a second write.
    // Otherwise outcome is still the first one and its error is thrown below.
    if (failed && asked && co_await asked->makeDefaultCollection(cancel)) {
        outcome = KeychainThread::shared().start(write);
        if (!co_await ended(outcome, cancel)) throwCancelled();
    }
    std::lock_guard guard(outcome->lock);
    if (outcome->error != QKeychain::NoError) throwFailed(*outcome);
}

QMetaObject::Connection Keychain::watchChanges(QObject* context, std::function<void()> changed) const
{
    // Without a keyring the connection returned is an empty one and the callback is never called.
    if (!keyring) return {};
    return QObject::connect(keyring.get(), &Keyring::changed, context, std::move(changed));
}

QCoro::Task<void> Keychain::forget(QString key, CancelToken cancel)
{
    m_readAhead->drop();
    const auto outcome = KeychainThread::shared().start([service = service, key] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    });
    if (!co_await ended(outcome, cancel)) throwCancelled();
    std::lock_guard guard(outcome->lock);
    // An item that was not there counts as removed, so forgetting twice succeeds.
    if (outcome->error != QKeychain::NoError && outcome->error != QKeychain::EntryNotFound) throwFailed(*outcome);
}

std::optional<QString> Keychain::read(const QString& key) const
{
    const auto outcome = KeychainThread::shared().start([service = service, key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    });
    const std::optional<JobOutcome*> ended = await(outcome, timeout);
    // A timeout, a missing item and any other error all read as absent here; callers who need the
    // reason use lookUp. This path does not use a read started ahead.
    if (!ended || (*ended)->error != QKeychain::NoError) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder((*ended)->data);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

void Keychain::write(const QString& value, const QString& key) const
{
    m_readAhead->drop();
    const auto outcome = KeychainThread::shared().start([service = service, key, value] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        return job;
    });
    const std::optional<JobOutcome*> ended = await(outcome, timeout);
    // The write is still queued or running after this throw, so the value may yet be stored.
    if (!ended) throwTimedOut(timeout);
    if ((*ended)->error != QKeychain::NoError) throwFailed(**ended);
}

void Keychain::delete_(const QString& key) const
{
    m_readAhead->drop();
    const auto outcome = KeychainThread::shared().start([service = service, key] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    });
    const std::optional<JobOutcome*> ended = await(outcome, timeout);
    if (!ended) throwTimedOut(timeout);
    if ((*ended)->error != QKeychain::NoError && (*ended)->error != QKeychain::EntryNotFound) throwFailed(**ended);
}

} // namespace QuorvelKit
