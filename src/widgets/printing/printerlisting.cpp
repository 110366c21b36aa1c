/*
 * Asks the print service for its queues on a worker thread, which writes m_pending, and moves the
 * answer into m_listing in finished. That runs either on the queued finished signal or from
 * waitFor, and it does nothing while the thread still runs or after the thread has been reset. As
 * a result, each asking is taken once and listed is emitted once.
 */
#include "widgets/printing/printerlisting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

PrinterListing::PrinterListing(QObject *parent) : QObject(parent)
{
}

PrinterListing::~PrinterListing()
{
    // The asking heeds the flag within a fraction of a second.
    m_cancel = true;
    // Waiting keeps the thread's lambda from writing into members of an object being destroyed.
    if (m_thread)
        m_thread->wait();
}

void PrinterListing::refresh()
{
    if (busy())
        return;
    // m_pending is read only in finished, after the thread has ended.
    m_thread.reset(QThread::create([this] { m_pending = PrintService(&m_cancel).queues(true); }));
    connect(m_thread.get(), &QThread::finished, this, &PrinterListing::finished, Qt::QueuedConnection);
    m_thread->start();
}

bool PrinterListing::busy() const
{
    return m_thread && !m_thread->isFinished();
}

void PrinterListing::waitFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (m_thread && !deadline.hasExpired()) {
        // Waits in 20 ms slices and lets events other than user input run in between.
        if (m_thread->wait(QDeadlineTimer(20)))
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The answer is taken now, not when the queued signal comes.
    if (m_thread && m_thread->isFinished())
        finished();
}

void PrinterListing::finished()
{
    // A queued signal that arrives after waitFor has already taken the answer finds no thread and
    // returns here.
    if (!m_thread || !m_thread->isFinished())
        return;
    m_thread.reset();
    m_listing = m_pending;
    m_answered = true;
    emit listed();
}

QString PrinterListing::defaultQueue() const
{
    for (const PrintQueue &queue : m_listing.queues) {
        if (queue.isDefault)
            return queue.name;
    }
    return QString();
}

bool PrinterListing::has(const QString &queue) const
{
    for (const PrintQueue &known : m_listing.queues) {
        if (known.name == queue)
            return true;
    }
    return false;
}
