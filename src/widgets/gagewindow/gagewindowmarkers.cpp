#include "widgets/gagewindow/gagewindow_p.h"

#include <QCheckBox>
#include <QSignalBlocker>

// The plot tab's machine-readable choice: the printed gage carries markers
// and a QR code a camera reads it by.

QWidget *GageWindow::Private::setupMarkersOption(QWidget *page)
{
    machineReadableCheck = new QCheckBox(QStringLiteral("Machine-reada&ble"), page);
    machineReadableCheck->setObjectName(QStringLiteral("MachineReadableCheck"));
    machineReadableCheck->setToolTip(
        QStringLiteral("Print square markers down both edges of the gage and a header with a QR code "
                       "above it, so that the water level can be read from a photo of the installed gage"));
    // A click by the user; the form fills it without a signal.
    connect(machineReadableCheck, &QCheckBox::toggled, this, [this](bool on) { MachineReadable_Click(on); });
    return machineReadableCheck;
}

void GageWindow::Private::MachineReadable_Click(bool on)
{
    if (design.MachineReadable == on)
        return;
    design.MachineReadable = on;
    recordChange(QStringLiteral("Machine-Readable"));
    previewCurrent = false;
    refreshAndReport();
}

void GageWindow::Private::showMachineReadable()
{
    const QSignalBlocker quiet(machineReadableCheck);
    machineReadableCheck->setChecked(design.MachineReadable);
}
