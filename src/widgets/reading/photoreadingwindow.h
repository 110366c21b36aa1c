#pragma once

#include "core/gagedesign.h"
#include "core/gagemarkers.h"
#include "reading/photoreading.h"

#include <QList>
#include <QWidget>

#include <atomic>
#include <memory>

class PhotoView;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QThread;

// Reads the water level off photos of one machine-readable gage: the photos
// picked are read on a thread of their own, one after the other, with a
// progress bar and Cancel; the list shows each one's time, head, discharge and
// status, and the view the selected photo with what the reader found. Where
// the reader was wrong or refused, the user puts the line by hand and the
// reading follows. "Save CSV…" writes the readings.
class PhotoReadingWindow : public QWidget
{
    Q_OBJECT

public:
    // The window keeps its own copy of the gage: the readings stand for the
    // gage as it was printed, whatever is edited meanwhile.
    PhotoReadingWindow(const GageDesign &gage, const QString &gageName, QWidget *parent = nullptr);
    ~PhotoReadingWindow() override;

    // Asks for photos through Dialogs() and reads those picked.
    void addPhotos();
    // Reads these photos, after those in the list, off the window's thread.
    void readPhotos(const QStringList &paths);
    // Stops after the photo being read; those not yet read leave the list.
    void cancelReading();
    bool isReading() const { return m_thread != nullptr; }

    // Asks for a file through Dialogs() and saves the readings as CSV.
    void saveCsv();

    // The line of the photo in this row put by hand through a photo point,
    // or moved mm along the strip.
    void placeWaterLineThrough(int row, QPointF photoPoint);
    void nudgeWaterLine(int row, double mm);

    QList<PhotoReading> readings() const;
    QTableWidget *list() const { return m_list; }
    PhotoView *photoView() const { return m_view; }

signals:
    // A batch of photos has been read, or its reading stopped.
    void readingFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Entry
    {
        PhotoReading reading;
        bool done = false;
    };

    void buildWindow();
    void photoRead(int row, const PhotoReading &reading);
    void batchFinished();
    void showRow(int row);
    void showSelected();
    void updateCommands();
    void replaceReading(int row, const PhotoReading &reading);
    int selectedRow() const;
    void stopThread();

    GageDesign m_gage;
    GageMarkerLayout m_layout;
    QList<Entry> m_entries;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
    int m_batchDone = 0;

    QTableWidget *m_list = nullptr;
    PhotoView *m_view = nullptr;
    QLabel *m_notes = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};
