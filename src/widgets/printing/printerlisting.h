#pragma once

#include "render/printservice.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

// The print service's queues, asked for in the background and kept: Change
// Printer and Printer Setup open at once with what is known, however slow
// or silent the service is, and the list is asked for again for next time.
class PrinterListing : public QObject
{
    Q_OBJECT

public:
    explicit PrinterListing(QObject *parent = nullptr);
    ~PrinterListing() override;

    // Asks again, unless an asking is under way.
    void refresh();
    bool busy() const;
    // Lets the window's events run until the asking under way ends or ms pass.
    void waitFor(int ms);

    // The last answer; an empty list with no fault before the first one.
    const QueueListing &listing() const { return m_listing; }
    bool answered() const { return m_answered; }
    // The queue that the service names its default, if any.
    QString defaultQueue() const;
    bool has(const QString &queue) const;

signals:
    void listed();

private:
    void finished();

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel{false};
    QueueListing m_pending;  // written by the thread
    QueueListing m_listing;
    bool m_answered = false;
};
