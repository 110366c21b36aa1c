/*
 * Holds one Entry per photo, in the same order as the list's rows, each with its reading and
 * whether it is done. readPhotos appends waiting rows and starts a QThread that reads the new
 * photos in turn and queues each result to photoRead on the window's thread. batchFinished, queued
 * on the thread's end, deletes the thread and drops the rows never read. A shared atomic flag
 * stops the loop between photos, and stopThread sets it and waits, so the thread never outlives
 * the window.
 */
#include "widgets/reading/photoreadingwindow.h"

#include "core/units.h"
#include "reading/readingcsv.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/reading/photoview.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace {

enum Column { PhotoColumn, TakenColumn, HeadColumn, DischargeColumn, StatusColumn, ColumnCount };

const QString PhotoFilter = QStringLiteral("Photos (*.jpg *.jpeg *.JPG *.JPEG *.png *.PNG);;"
                                           "All Files (*)");

// Photos larger than this are shown scaled down: the screen needs no more.
constexpr int MaxShownPixels = 2400;

// ReadingNumberText writes a point, which is swapped for DecimalSeparator, so 1.25 shows as 1,25
// where that separator is a comma.
QString shownNumber(double value, int decimals)
{
    return ReadingNumberText(value, decimals).replace(QLatin1Char('.'), DecimalSeparator);
}

// An empty unit leaves the heading bare, "Head" rather than "Head ()"; with unit m it reads "Head
// (m)".
QString unitHeading(const QString &name, const QString &unit)
{
    return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
}

// The photo as shown (its orientation applied), scaled down for the screen.
QImage loadShownPhoto(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The scaled size applies to the stored image, before it is turned.
    const QSize size = reader.size();
    // A 4000×3000 photo has its longer side past 2400, so it is read at 2400×1800; a size the
    // reader cannot tell is read as stored.
    if (size.isValid() && std::max(size.width(), size.height()) > MaxShownPixels)
        reader.setScaledSize(size.scaled(MaxShownPixels, MaxShownPixels, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

// m_layout is worked out once here from the gage and handed to the view with each photo shown.
PhotoReadingWindow::PhotoReadingWindow(const GageDesign &gage, const QString &gageName, QWidget *parent)
    : QWidget(parent, Qt::Window), m_gage(gage), m_layout(LayOutGageMarkers(gage, GageSlopeOf(gage)))
{
    setObjectName(QStringLiteral("frmReadPhotos"));
    setWindowTitle(QStringLiteral("Read Gage Photos - %1").arg(gageName));
    buildWindow();
    updateCommands();
}

PhotoReadingWindow::~PhotoReadingWindow()
{
    // Waiting for the thread here keeps it from queueing results to a window that is being
    // destroyed.
    stopThread();
}

void PhotoReadingWindow::buildWindow()
{
    m_list = new QTableWidget(0, ColumnCount, this);
    m_list->setObjectName(QStringLiteral("lstPhotos"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Photo"), QStringLiteral("Taken"),
                                       unitHeading(QStringLiteral("Head"), m_gage.Hunits),
                                       unitHeading(QStringLiteral("Discharge"), m_gage.Qunits),
                                       QStringLiteral("Status")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->setWordWrap(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &PhotoReadingWindow::showSelected);

    m_view = new PhotoView(this);
    m_view->setObjectName(QStringLiteral("picPhoto"));
    // Both view signals act on the row selected at that moment; the handlers ignore -1 and rows
    // not yet read.
    connect(m_view, &PhotoView::waterLinePlaced, this,
            [this](QPointF point) { placeWaterLineThrough(selectedRow(), point); });
    connect(m_view, &PhotoView::waterLineNudged, this, [this](double mm) { nudgeWaterLine(selectedRow(), mm); });
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("lblNotes"));
    m_notes->setWordWrap(true);
    m_notes->setText(QStringLiteral("Click or drag on the photo to put the water line by hand; Up and Down move it."));

    QWidget *viewSide = new QWidget(this);
    QVBoxLayout *viewLayout = new QVBoxLayout(viewSide);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->addWidget(m_view, 1);
    viewLayout->addWidget(m_notes);
    QSplitter *split = new QSplitter(this);
    split->addWidget(m_list);
    split->addWidget(viewSide);
    split->setStretchFactor(1, 1);
    split->setSizes({560, 420});

    m_addButton = new QPushButton(QStringLiteral("&Add Photos…"), this);
    m_addButton->setObjectName(QStringLiteral("cmdAddPhotos"));
    connect(m_addButton, &QPushButton::clicked, this, &PhotoReadingWindow::addPhotos);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("barReading"));
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cancelButton, &QPushButton::clicked, this, &PhotoReadingWindow::cancelReading);
    m_saveButton = new QPushButton(QStringLiteral("&Save CSV…"), this);
    m_saveButton->setObjectName(QStringLiteral("cmdSaveCsv"));
    connect(m_saveButton, &QPushButton::clicked, this, &PhotoReadingWindow::saveCsv);

    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(980, 640);
}

void PhotoReadingWindow::updateCommands()
{
    const bool reading = isReading();
    m_addButton->setEnabled(!reading);
    m_progress->setVisible(reading);
    m_cancelButton->setVisible(reading);
    bool anyDone = false;
    for (const Entry &entry : m_entries)
        anyDone = anyDone || entry.done;
    m_saveButton->setEnabled(!reading && anyDone);
}

void PhotoReadingWindow::addPhotos()
{
    if (isReading())
        return;
    const QStringList paths = Dialogs().openFiles(this, QStringLiteral("Read Gage Photos"), QString(), PhotoFilter);
    if (!paths.isEmpty())
        readPhotos(paths);
}

void PhotoReadingWindow::readPhotos(const QStringList &paths)
{
    // A second batch while one runs is refused, since m_thread, m_cancel and m_batchDone describe
    // one batch only.
    if (isReading() || paths.isEmpty())
        return;
    // New rows follow the old ones, and photo i of the batch lands in row first + i; with 3 rows
    // already present, the second path goes to row 4.
    const int first = int(m_entries.size());
    for (const QString &path : paths) {
        Entry entry;
        entry.reading.photo = path;
        m_entries << entry;
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        showRow(row);
    }
    // The bar counts this batch only: 5 paths give a range of 0 to 5, whatever was read before.
    m_batchDone = 0;
    m_progress->setRange(0, int(paths.size()));
    m_progress->setValue(0);
    m_cancel = std::make_shared<std::atomic_bool>(false);

    // The reader works on copies; each result comes back to this window's
    // thread as it is ready, and none once the window has gone.
    const GageDesign gage = m_gage;
    const std::shared_ptr<std::atomic_bool> cancel = m_cancel;
    m_thread = QThread::create([this, gage, paths, first, cancel] {
        // The flag is checked before each photo, so Cancel takes effect after the photo being
        // read.
        for (int i = 0; i < paths.size() && !*cancel; ++i) {
            const PhotoReading reading = ReadGagePhoto(paths.at(i), gage);
            // The row is fixed when the result is queued, so each result lands on its own row even
            // while the list grows.
            QMetaObject::invokeMethod(this, [this, row = first + i, reading] { photoRead(row, reading); },
                                      Qt::QueuedConnection);
        }
    });
    connect(m_thread, &QThread::finished, this, &PhotoReadingWindow::batchFinished, Qt::QueuedConnection);
    m_thread->start();
    updateCommands();
}

void PhotoReadingWindow::photoRead(int row, const PhotoReading &reading)
{
    // Rows out of range are ignored; rows are removed only in batchFinished, after all results are
    // in.
    if (row < 0 || row >= m_entries.size())
        return;
    m_entries[row] = {reading, true};
    m_progress->setValue(++m_batchDone);
    showRow(row);
    // When nothing is selected, the first result selects its row, which shows it; a result for the
    // row already selected redraws the view.
    if (selectedRow() < 0)
        m_list->selectRow(row);
    else if (selectedRow() == row)
        showSelected();
}

void PhotoReadingWindow::batchFinished()
{
    // m_thread is null once stopThread has waited for and deleted the thread, so a finished call
    // still queued then does nothing.
    if (!m_thread)
        return;
    // wait makes sure the thread has returned before it is deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // The thread's results were queued before its end, so all have come.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        // Going from the last row down keeps the lower indexes valid as rows are removed, and
        // entries and rows go together so they stay aligned.
        if (!m_entries.at(row).done) {
            m_entries.removeAt(row);
            m_list->removeRow(row);
        }
    }
    updateCommands();
    emit readingFinished();
}

void PhotoReadingWindow::cancelReading()
{
    // Only the flag is set; the thread ends after its current photo, and batchFinished then drops
    // the unread rows.
    if (m_cancel)
        *m_cancel = true;
}

void PhotoReadingWindow::stopThread()
{
    if (!m_thread)
        return;
    // Unlike a Cancel click, this waits right here; rows not read stay as waiting, and a queued
    // batchFinished finds no thread and returns.
    cancelReading();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void PhotoReadingWindow::closeEvent(QCloseEvent *event)
{
    stopThread();
    event->accept();
}

void PhotoReadingWindow::showRow(int row)
{
    const Entry &entry = m_entries.at(row);
    const PhotoReading &r = entry.reading;
    // Until the entry is done, only the file name and "waiting…" show; head and discharge stay
    // blank when the reader did not read the photo.
    QString taken, head, discharge, status = QStringLiteral("waiting…");
    if (entry.done) {
        if (r.taken.isValid())
            taken = QLocale().toString(r.taken, QLocale::ShortFormat);
        if (r.read) {
            head = shownNumber(r.head, ReadingHeadDecimals(m_gage));
            discharge = shownNumber(r.discharge, ReadingDischargeDecimals(r.discharge));
        }
        status = ReadingStateText(r);
    }
    const QString cells[ColumnCount] = {QFileInfo(r.photo).fileName(), taken, head, discharge, status};
    for (int column = 0; column < ColumnCount; ++column) {
        QTableWidgetItem *item = new QTableWidgetItem(cells[column]);
        if (column == HeadColumn || column == DischargeColumn)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The status cell's tip is the reader's notes; the other cells show the full photo path.
        item->setToolTip(column == StatusColumn ? ReadingNotesText(r) : r.photo);
        m_list->setItem(row, column, item);
    }
    m_list->resizeColumnsToContents();
}

int PhotoReadingWindow::selectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_list->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void PhotoReadingWindow::showSelected()
{
    const int row = selectedRow();
    // A row still waiting has no reading to show, so the view and notes are cleared.
    if (row < 0 || !m_entries.at(row).done) {
        m_view->clear();
        m_notes->clear();
        return;
    }
    const PhotoReading &reading = m_entries.at(row).reading;
    m_view->showPhoto(loadShownPhoto(reading.photo), reading, m_layout);
    QString notes = ReadingNotesText(reading);
    // The hint is added only when the geometry is valid, the same condition under which the hand
    // placements act.
    if (reading.geometry.valid)
        notes += (notes.isEmpty() ? QString() : QStringLiteral("\n"))
                 + QStringLiteral("Click or drag on the photo to put the water line by hand; Up and Down move it.");
    m_notes->setText(notes);
}

void PhotoReadingWindow::replaceReading(int row, const PhotoReading &reading)
{
    m_entries[row].reading = reading;
    showRow(row);
    m_view->setReading(reading);
    m_notes->setText(ReadingNotesText(reading));
    updateCommands();
}

void PhotoReadingWindow::placeWaterLineThrough(int row, QPointF photoPoint)
{
    // Hand placement needs a done reading with valid geometry; otherwise the click or key does
    // nothing.
    if (row < 0 || row >= m_entries.size() || !m_entries.at(row).done
        || !m_entries.at(row).reading.geometry.valid)
        return;
    replaceReading(row, WithWaterLineThrough(m_entries.at(row).reading, m_gage, photoPoint));
}

void PhotoReadingWindow::nudgeWaterLine(int row, double mm)
{
    if (row < 0 || row >= m_entries.size() || !m_entries.at(row).done
        || !m_entries.at(row).reading.geometry.valid)
        return;
    const PhotoReading &reading = m_entries.at(row).reading;
    // Nudging moves the line mm from where it is: waterY 120 with mm -0.5 gives 119.5.
    replaceReading(row, WithWaterLineAt(reading, m_gage, reading.waterY + mm));
}

QList<PhotoReading> PhotoReadingWindow::readings() const
{
    // Only done readings count, in list order; rows still waiting are left out.
    QList<PhotoReading> done;
    for (const Entry &entry : m_entries) {
        if (entry.done)
            done << entry.reading;
    }
    return done;
}

void PhotoReadingWindow::saveCsv()
{
    if (isReading())
        return;
    const QString path = AskSaveFileName(this, QStringLiteral("Save Readings"), QString(),
                                         QStringLiteral("readings.csv"),
                                         QStringLiteral("CSV Files (*.csv);;All Files (*)"), true);
    if (path.isEmpty())
        return;
    // A failed write is reported in a warning carrying the message from WriteReadingsCsv; a
    // cancelled dialog above writes nothing.
    if (Status saved = WriteReadingsCsv(m_gage, readings(), path); !saved)
        Dialogs().message(this, AppTitle,
                          QStringLiteral("The readings cannot be saved due to the following error:\n\n%1")
                              .arg(saved.message),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
}
