#pragma once

#include "core/paper.h"

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QStringList>

#include <array>
#include <functional>

class MainWindow;
class NumericField;
class QComboBox;
class QLabel;
class QRadioButton;
class SettingsStore;

// What the printer setup needs of the program's printer.
struct PrinterSetupHooks
{
    std::function<QString()> printerName;
    std::function<void()> changePrinter;
    // The font families the printer (or the PDF writer) can print with.
    std::function<QStringList()> fontFamilies;
    // The printer's paper, and putting the paper chosen here on it.
    std::function<QPageLayout()> pageLayout;
    std::function<void(const QPageSize &, QPageLayout::Orientation)> setPaper;
};

// The main window's printer.
PrinterSetupHooks MainWindowPrinterSetupHooks(MainWindow &main);

// The printer in use, its paper (a size of the program's list or a custom
// width × height, and its orientation), and the three font names of printed
// output: gage labels, gage annotations and reports. OK puts the paper on the
// printer and writes the paper and fonts to the settings store at once; the
// printer chosen here stays chosen however the dialog is left.
class PrnSetupForm : public QDialog
{
    Q_OBJECT

public:
    PrnSetupForm(PrinterSetupHooks hooks, SettingsStore &store, QWidget *parent = nullptr);

    // The working font names: labels, annotations, reports.
    QString fontName(int i) const;
    // The working paper choice.
    Paper paper() const;

    // What a close from the window's close box does: true when the window may
    // close (nothing changed, or the user agreed to discard the changes).
    bool userCloseRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fill();
    void showPaper(const QPageLayout &layout);
    void showCustomSize();
    void commitCustomSide(int side, float value);
    void changeFont(int i);
    void accept() override;

    PrinterSetupHooks m_hooks;
    SettingsStore &m_store;
    QLabel *m_printerLabel = nullptr;
    std::array<QLabel *, 3> m_fontLabels{};
    QComboBox *m_paperList = nullptr;
    // Width and height of a custom size, millimetres; the fields are
    // enabled when the list's last entry, "Custom size", is chosen.
    std::array<NumericField *, 2> m_customFields{};
    std::array<double, 2> m_customMm{150, 1000};
    bool m_customRefused = false; // the last commit of a custom side refused it
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
};
